-- Orders, the copies of deleted orders and the additional costs of orders.

-- The order list reads columns by position (the release mark is column 14):
-- keep the column order. `order_description` stands after `process_status`.
CREATE TABLE IF NOT EXISTS `order` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `order_content` text DEFAULT NULL,
    `money_sum` double DEFAULT NULL,
    `money_get` double DEFAULT NULL,
    `pay_status` double DEFAULT NULL,
    `process_status` double DEFAULT NULL,
    `order_description` text DEFAULT NULL,
    `order_date` date DEFAULT NULL,
    `due_date` date DEFAULT NULL,
    `priority` double DEFAULT NULL,
    `note` text DEFAULT NULL,
    `user` varchar(255) DEFAULT NULL,
    `print` varchar(64) DEFAULT NULL,
    `money_cut` double DEFAULT NULL,
    PRIMARY KEY (`id`),
    -- an order code names one order: two workstations saving the same code at once can't both win
    UNIQUE KEY `uq_order_code` (`code`),
    -- customer selections list a customer's orders in date order
    KEY `idx_order_customer` (`customer`, `order_date`),
    -- date windows; the list's own order (date, then id) comes from this index
    KEY `idx_order_order_date` (`order_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Full copies of deleted order rows, ids included; same columns as `order`
-- so that rows copy over with SELECT *. The code is not unique here: a code may
-- be archived again once reused after its order was deleted.
CREATE TABLE IF NOT EXISTS `order_delete` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `order_content` text DEFAULT NULL,
    `money_sum` double DEFAULT NULL,
    `money_get` double DEFAULT NULL,
    `pay_status` double DEFAULT NULL,
    `process_status` double DEFAULT NULL,
    `order_description` text DEFAULT NULL,
    `order_date` date DEFAULT NULL,
    `due_date` date DEFAULT NULL,
    `priority` double DEFAULT NULL,
    `note` text DEFAULT NULL,
    `user` varchar(255) DEFAULT NULL,
    `print` varchar(64) DEFAULT NULL,
    `money_cut` double DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_order_delete_code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The last serial handed out for each order date, so that two workstations asking for the
-- next code of a date at the same moment get different serials.
CREATE TABLE IF NOT EXISTS `order_code_serial` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_date` date NOT NULL,
    `serial` int(11) NOT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_order_code_serial_date` (`order_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Charges of an order not tied to any order line.
CREATE TABLE IF NOT EXISTS `ext_cost` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `price` double DEFAULT NULL,
    `quantity` double DEFAULT NULL,
    `unit` varchar(32) DEFAULT NULL,
    `money` double DEFAULT NULL,
    `reason` text DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_ext_cost_order_id` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
