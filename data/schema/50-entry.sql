-- Order entry: order lines, their cutting lists and their door data.
-- Column order is fixed: views, prints and the order form read cells by position.

-- Order lines. order_id is a negative temporary id while the order is not stored.
CREATE TABLE IF NOT EXISTS `order_item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_id` int(11) DEFAULT NULL,
  `name` varchar(64) DEFAULT NULL,
  `code` varchar(64) DEFAULT NULL,
  `spec` varchar(64) DEFAULT NULL,
  `description` text,
  `quantity` double DEFAULT NULL,
  `unit` varchar(20) DEFAULT NULL,
  `price` double DEFAULT NULL,
  `money` double DEFAULT NULL,
  `cost` double DEFAULT NULL,
  `back` int(11) DEFAULT NULL,
  `back_reason` text,
  -- copied from the order's code, so as wide as that
  `order_code` varchar(64) DEFAULT NULL,
  -- copied from the order's customer name, so as wide as that
  `customer` varchar(64) DEFAULT NULL,
  -- copied from the door's colour
  `color` varchar(64) DEFAULT NULL,
  -- print name: a console form caption or a report template name
  `last_print_type` varchar(64) DEFAULT NULL,
  -- consecutive print-outs under last_print_type; `back` is the rework mark only
  `print_count` int(11) NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  KEY `order_id` (`order_id`),
  KEY `order_code` (`order_code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Cutting-list rows of an order line; order_item_id is a negative temporary id
-- while the line is not stored.
CREATE TABLE IF NOT EXISTS `out_item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_item_id` int(11) NOT NULL,
  `name` varchar(32) DEFAULT NULL,
  `size` varchar(64) DEFAULT NULL,
  `area` double DEFAULT NULL,
  `count` int(20) DEFAULT NULL,
  `total` double DEFAULT NULL,
  -- holds the whole cutting plan (leftover pieces and whole bars) when stock
  -- is taken by pieces; a short varchar would cut the plan
  `note` text,
  -- colour, spec and item name name a stock item: as wide as in `inventory`
  `color` varchar(64) DEFAULT NULL,
  `spec` varchar(64) DEFAULT NULL,
  `item_name` varchar(64) DEFAULT NULL,
  `stock_flag` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `order_item_id` (`order_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Door sizes of an order line, at most one row per line.
CREATE TABLE IF NOT EXISTS `door` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_item_id` int(11) DEFAULT NULL,
  `width` int(11) DEFAULT NULL,
  `height` int(11) DEFAULT NULL,
  `count` int(11) DEFAULT NULL,
  `type` int(11) DEFAULT NULL,
  `pure` int(11) DEFAULT NULL,
  `up_window` int(11) DEFAULT NULL,
  `down_window` int(11) DEFAULT NULL,
  `door_height` int(11) DEFAULT NULL,
  `product_name` varchar(64) DEFAULT NULL,
  `design_id` int(11) DEFAULT NULL,
  `product_size` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `order_item_id` (`order_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Extra door data, one row per door row; ids start at 12 as in databases
-- where the upgrade created the table.
CREATE TABLE IF NOT EXISTS `door_ext` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `door_id` int(11) DEFAULT NULL,
  `drop_height` double DEFAULT NULL,
  `open_way` varchar(64) DEFAULT NULL,
  -- copy of a picture library picture, so as wide as pic_list.pic_data
  `pic_data` mediumblob,
  `suit_count` int(11) DEFAULT NULL,
  -- the line's colour, copied on into order lines and production steps
  `color` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `door_id` (`door_id`)
) ENGINE=InnoDB AUTO_INCREMENT=12 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The temporary ids an order entry form drew, with the run of the program that drew them (its
-- session lock): lines and cutting-list rows stored under them belong to no stored order yet. A start
-- removes those of runs that are gone.
CREATE TABLE IF NOT EXISTS `entry_temp_id` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `temp_id` int(11) NOT NULL,
  `session` varchar(64) NOT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_entry_temp_id` (`temp_id`),
  KEY `idx_entry_temp_id_session` (`session`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- What the statistics window totals per order, kept with the rows it adds up: the money, quantity,
-- pieces (read from the size text as the statistics read them) and cost of the order's lines, and the
-- count and total of their cutting-list rows. Every save that changes an order's lines or rows writes
-- its order's row here in the same transaction; the totals of many orders then add up one row per
-- order instead of millions of cutting-list rows. The schema upgrade fills it from the rows.
CREATE TABLE IF NOT EXISTS `order_summary` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_id` int(11) NOT NULL,
  `line_money` double NOT NULL DEFAULT 0,
  `line_quantity` double NOT NULL DEFAULT 0,
  `line_pieces` bigint(20) NOT NULL DEFAULT 0,
  `line_cost` double NOT NULL DEFAULT 0,
  `cut_count` bigint(20) NOT NULL DEFAULT 0,
  `cut_total` double NOT NULL DEFAULT 0,
  PRIMARY KEY (`id`),
  UNIQUE KEY `uq_order_summary_order` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

