-- Tables of the workshop screen program: the current page, its captions and its parameters.
-- product, style and size take an order item's name, code and spec: 128 wide, not 20,
-- so that a long product name does not lose its row on the screen; order_code and customer are as
-- wide as in the order.

CREATE TABLE IF NOT EXISTS `screen` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_item_id` int(11) DEFAULT NULL,
    `order_code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `product` varchar(128) DEFAULT NULL,
    `style` varchar(128) DEFAULT NULL,
    `size` varchar(128) DEFAULT NULL,
    `ext1` varchar(20) DEFAULT NULL,
    `ext2` varchar(20) DEFAULT NULL,
    `ext3` varchar(20) DEFAULT NULL,
    `ext4` varchar(20) DEFAULT NULL,
    `ext5` varchar(20) DEFAULT NULL,
    `ext6` varchar(20) DEFAULT NULL,
    `ext7` varchar(20) DEFAULT NULL,
    `ext8` varchar(20) DEFAULT NULL,
    `ext9` varchar(20) DEFAULT NULL,
    `current_step` varchar(20) DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Captions of the columns of `screen`; ext1 to ext9 name the nine watched production steps.
CREATE TABLE IF NOT EXISTS `screen_label` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_item_id` int(11) DEFAULT NULL,
    `order_code` varchar(64) DEFAULT NULL,
    `customer` varchar(64) DEFAULT NULL,
    `product` varchar(128) DEFAULT NULL,
    `style` varchar(128) DEFAULT NULL,
    `size` varchar(128) DEFAULT NULL,
    `ext1` varchar(20) DEFAULT NULL,
    `ext2` varchar(20) DEFAULT NULL,
    `ext3` varchar(20) DEFAULT NULL,
    `ext4` varchar(20) DEFAULT NULL,
    `ext5` varchar(20) DEFAULT NULL,
    `ext6` varchar(20) DEFAULT NULL,
    `ext7` varchar(20) DEFAULT NULL,
    `ext8` varchar(20) DEFAULT NULL,
    `ext9` varchar(20) DEFAULT NULL,
    `current_step` varchar(20) DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO `screen_label` (`id`, `order_item_id`, `order_code`, `customer`, `product`, `style`, `size`, `ext1`, `ext2`, `ext3`, `ext4`, `ext5`, `ext6`, `ext7`, `ext8`, `ext9`, `current_step`, `note`) VALUES (1, NULL, '单号', '客户', '产品', '款式', '尺寸', '打款', '下单', '打包', '发货', '玻璃1', '组装', '锯板', '玻璃', '下料', '当前环节', '备注');

CREATE TABLE IF NOT EXISTS `screen_param` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `pname` varchar(20) DEFAULT NULL,
    `pvalue` varchar(20) DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `pname` (`pname`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
