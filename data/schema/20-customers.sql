-- Customers, the firm's own company profile with its bank cards, and the
-- master lists that classify customers. Views read these columns by position:
-- keep the column order.

-- Customers are found by name everywhere, so the database refuses a second customer of the same name.
CREATE TABLE IF NOT EXISTS `customer` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `code` varchar(64) DEFAULT NULL,
    `telephone` varchar(64) DEFAULT NULL,
    `fax` varchar(32) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `salesman` varchar(64) DEFAULT NULL,
    `region` varchar(64) DEFAULT NULL,
    `category` varchar(64) DEFAULT NULL,
    `shop` varchar(64) DEFAULT NULL,
    `delivery` varchar(128) DEFAULT NULL,
    `linkman` varchar(64) DEFAULT NULL,
    `phone` varchar(64) DEFAULT NULL,
    `email` varchar(128) DEFAULT NULL,
    `qq` varchar(32) DEFAULT NULL,
    `website` varchar(255) DEFAULT NULL,
    `discount` double DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_customer_name` (`name`),
    -- the customer list filters on these by equality, the order search picks customers by them,
    -- and the code is what a customer is looked up by
    KEY `idx_customer_code` (`code`),
    KEY `idx_customer_category` (`category`),
    KEY `idx_customer_region` (`region`),
    KEY `idx_customer_salesman` (`salesman`),
    KEY `idx_customer_shop` (`shop`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The firm's own company; its code opens every order and sale code.
CREATE TABLE IF NOT EXISTS `manufacturer` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(128) DEFAULT NULL,
    `tel` varchar(64) DEFAULT NULL,
    `fax` varchar(64) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `website` varchar(255) DEFAULT NULL,
    `logo` varchar(255) DEFAULT NULL,
    -- the logo image file as chosen, of any size
    `logo_data` longblob DEFAULT NULL,
    `email` varchar(128) DEFAULT NULL,
    `code` varchar(32) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_manufacturer_name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Bank accounts printed on order forms; the company is named, not linked.
CREATE TABLE IF NOT EXISTS `bank_card` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `bank_name` varchar(128) DEFAULT NULL,
    `card_num` varchar(64) DEFAULT NULL,
    `card_user` varchar(64) DEFAULT NULL,
    `manufacturer` varchar(128) DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `salesman` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `region` varchar(64) DEFAULT NULL,
    `department` varchar(64) DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `region` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `salesman` varchar(64) DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Shown to the user as brands.
CREATE TABLE IF NOT EXISTS `customer_category` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `discount` double DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `shop` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Carriers; the delivery entry looks a carrier's telephone up by name.
CREATE TABLE IF NOT EXISTS `delivery_company` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(128) DEFAULT NULL,
    `telephone` varchar(64) DEFAULT NULL,
    `fax` varchar(64) DEFAULT NULL,
    `person` varchar(64) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_delivery_company_name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Units of measure offered by the item, step and sale editors; no wider than
-- the unit columns of those tables, so that every unit offered fits.
CREATE TABLE IF NOT EXISTS `unit` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `unit` varchar(20) DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
