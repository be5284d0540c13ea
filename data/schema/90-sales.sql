-- Over-the-counter sales of profiles and their lines.

CREATE TABLE IF NOT EXISTS `sale` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    -- varchar(64), not 40: the code is the company code (up to 32) followed by the date and a serial
    `code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) NOT NULL,
    `money_sum` double DEFAULT NULL,
    `money_get` double DEFAULT NULL,
    `pay_status` double DEFAULT NULL,
    `order_date` date DEFAULT NULL,
    `priority` double DEFAULT NULL,
    `note` text,
    -- the login name of the user who entered the sale: as wide as `user`.`username`, not varchar(20)
    `user` varchar(255) DEFAULT NULL,
    `print` varchar(64) DEFAULT NULL,
    `money_cut` double DEFAULT NULL,
    `sale_type` varchar(32) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_sale_order_date` (`order_date`),
    -- a sale code names one sale: two workstations saving the same code at once can't both win
    UNIQUE KEY `uq_sale_code` (`code`),
    KEY `idx_sale_customer` (`customer`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `sale_item` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `sale_id` int(11) DEFAULT NULL,
    -- name, spec and colour are picked from the stock items: as wide as there
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `color` varchar(64) DEFAULT NULL,
    `length` double DEFAULT NULL,
    `count` double DEFAULT NULL,
    `weight` double DEFAULT NULL,
    `price` double DEFAULT NULL,
    `unit` varchar(32) DEFAULT NULL,
    `money` double DEFAULT NULL,
    `note` text,
    `discount` double DEFAULT NULL,
    `stock_out_flag` int(11) DEFAULT NULL,
    `inventory_id` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_sale_item_sale` (`sale_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The last serial handed out for each sale date, so that two workstations taking the next code of a
-- date at the same moment get different serials, and a code of a deleted sale is not given again.
CREATE TABLE IF NOT EXISTS `sale_code` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `day` date NOT NULL,
    `number` int(11) NOT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_sale_code_day` (`day`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
