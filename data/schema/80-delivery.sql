-- Customer payments and deliveries of orders.

CREATE TABLE IF NOT EXISTS `pay` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `order_code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `money_sum` double DEFAULT NULL,
    `money_cut` double DEFAULT NULL,
    `money_get` double DEFAULT NULL,
    `pay_money` double DEFAULT NULL,
    `pay_date` date DEFAULT NULL,
    `money_left` double DEFAULT NULL,
    `payee` varchar(64) DEFAULT NULL,
    `usage` varchar(64) DEFAULT NULL,
    `method` varchar(64) DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`),
    KEY `idx_pay_order` (`order_id`),
    KEY `idx_pay_date` (`pay_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `delivery` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `order_code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `customer_tel` varchar(64) DEFAULT NULL,
    `package` varchar(64) DEFAULT NULL,
    `biil_code` varchar(64) DEFAULT NULL,
    `cost` double DEFAULT NULL,
    `delivery_date` date DEFAULT NULL,
    `delivery_company` varchar(128) DEFAULT NULL,
    `delivery_tel` varchar(64) DEFAULT NULL,
    `handler` varchar(255) DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`),
    KEY `idx_delivery_order` (`order_id`),
    KEY `idx_delivery_date` (`delivery_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
