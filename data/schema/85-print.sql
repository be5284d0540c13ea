-- Report templates, print counters, the caption row of order items and the piece labels of cutting lists.

CREATE TABLE IF NOT EXISTS `report` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `report_name` varchar(65) DEFAULT NULL,
    -- mediumtext, not text: a whole template with its embedded pictures can pass 64 KB
    `tpl_content` mediumtext,
    `render_script` text,
    PRIMARY KEY (`id`),
    KEY `idx_report_name` (`report_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `print` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `planner_form` int(11) DEFAULT NULL,
    `delivery_form` int(11) DEFAULT NULL,
    `work_tag` int(11) DEFAULT NULL,
    `work_form` int(11) DEFAULT NULL,
    `order_confirm_form` int(11) DEFAULT NULL,
    `money_check_form` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    -- one row per order: counts from several workstations meet in it
    UNIQUE KEY `uq_print_order` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Captions of the columns of `order_item`, one column each at the same position; the first row counts.
CREATE TABLE IF NOT EXISTS `order_item_label` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` varchar(64) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `code` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `description` varchar(64) DEFAULT NULL,
    `quantity` varchar(64) DEFAULT NULL,
    `unit` varchar(64) DEFAULT NULL,
    `price` varchar(64) DEFAULT NULL,
    `money` varchar(64) DEFAULT NULL,
    `cost` varchar(64) DEFAULT NULL,
    `back` varchar(64) DEFAULT NULL,
    `back_reason` varchar(64) DEFAULT NULL,
    `order_code` varchar(20) DEFAULT NULL,
    `customer` varchar(20) DEFAULT NULL,
    `color` varchar(20) DEFAULT NULL,
    -- The order item list captions its last column too; without this column that caption is lost.
    `last_print_type` varchar(64) DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO `order_item_label` (`id`, `order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, `price`, `money`, `cost`, `back`, `back_reason`, `order_code`, `customer`, `color`, `last_print_type`) VALUES (1, 'OrderId', '产品名称', '产品编号', '规格尺寸', '加工描述', '数量', '单位', '单价', '金额', '成本', '返工', '返工原因', '订单号', '客户', '颜色', '最近打印');

-- One row per cut piece, copied from the cutting list before a label report runs: scratch data, shipped empty.
CREATE TABLE IF NOT EXISTS `out_item_label` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_item_id` int(11) NOT NULL,
    -- the text columns are wider than the cutting list's own so that a copied piece is never cut
    `name` varchar(64) DEFAULT NULL,
    `size` varchar(64) DEFAULT NULL,
    `area` double DEFAULT NULL,
    `count` int(20) DEFAULT NULL,
    `total` double DEFAULT NULL,
    -- holds the cutting plan, which runs past 32 characters
    `note` text,
    `color` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `item_name` varchar(64) DEFAULT NULL,
    `stock_flag` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_out_item_label_order_item` (`order_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `print_times` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `print_name` varchar(64) DEFAULT NULL,
    `print_times` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_print_times_order` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
