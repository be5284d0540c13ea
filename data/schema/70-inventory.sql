-- Warehouse: stock items, warehouses, stock documents, colours, leftover pieces and stock checks.
-- Item identity (name, spec, colour) is 64 characters wide in every table that copies it,
-- so that a copy never cuts what the item master holds. Handlers hold a login name, as wide
-- as `user`.`username`. A blank spec or colour of an item or a piece is an empty text, never NULL,
-- so that stock is found by plain equalities on its (name, spec, colour) key.

CREATE TABLE IF NOT EXISTS `inventory` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT '',
    `color` varchar(64) DEFAULT '',
    `length` double DEFAULT NULL,
    `trash` double DEFAULT NULL,
    `weight_rate` double DEFAULT NULL,
    `product` varchar(64) DEFAULT NULL,
    `use_rate` double DEFAULT NULL,
    `quantity` double DEFAULT NULL,
    `waring_quantity` double DEFAULT NULL,
    `price_in` double DEFAULT NULL,
    `price_out` double DEFAULT NULL,
    `money` double DEFAULT NULL,
    `unit` varchar(32) DEFAULT NULL,
    `note` text,
    `handler` varchar(255) DEFAULT NULL,
    `manufacturer` varchar(64) DEFAULT NULL,
    `code` varchar(64) DEFAULT NULL,
    -- the whole content of the chosen image file, which easily passes the 64 KB of a plain blob
    `picture` mediumblob,
    `position_code` varchar(64) DEFAULT NULL,
    `warehouse` varchar(64) DEFAULT NULL,
    `category` varchar(64) DEFAULT NULL,
    `barcode` varchar(64) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_inventory_item` (`name`, `spec`, `color`),
    KEY `idx_inventory_warehouse` (`warehouse`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `warehouse` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `name` varchar(64) DEFAULT NULL,
    `keeper` varchar(64) DEFAULT NULL,
    `address` varchar(255) DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`),
    KEY `idx_warehouse_name` (`name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The profile warehouse: automatic stock-out by pieces and cutting plans work on its items.
INSERT IGNORE INTO `warehouse` (`id`, `name`, `keeper`, `address`, `note`) VALUES (1, '型材', '', '', '');

CREATE TABLE IF NOT EXISTS `stock_out_item` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `stock_out_id` int(11) DEFAULT NULL,
    `inventory_id` int(11) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `color` varchar(64) DEFAULT NULL,
    `length` double DEFAULT NULL,
    `quantity` double DEFAULT NULL,
    `unit` varchar(32) DEFAULT NULL,
    `price` double DEFAULT NULL,
    `money` double DEFAULT NULL,
    -- text, not varchar(32): the leftover note of a bar line lists every remainder and runs longer
    `note` text,
    `out_item_id` int(11) DEFAULT NULL,
    `inventory_type` int(11) DEFAULT NULL,
    -- what a line of schema version 23 was taken for, as a text (size*count=total): the upgrade reads it into
    -- the numbers below and empties it; nothing writes it any more, and it stays so that backups of that
    -- version restore
    `cut_for` varchar(64) DEFAULT NULL,
    -- the cutting-list row's pieces the line was taken for: count pieces of cut_length millimetres (0 when
    -- the size is no single length), total cut_total; a row that no longer reads so is planned and taken
    -- again. NULL for a bar line passed to a row for a piece of its bar.
    `cut_length` double DEFAULT NULL,
    `cut_count` int(11) DEFAULT NULL,
    `cut_total` double DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_stock_out_item_doc` (`stock_out_id`),
    KEY `idx_stock_out_item_out_item` (`out_item_id`),
    KEY `idx_stock_out_item_inventory` (`inventory_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `stock_out` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `code` varchar(64) DEFAULT NULL,
    `out_date` date DEFAULT NULL,
    `money` double DEFAULT NULL,
    `handler` varchar(255) DEFAULT NULL,
    `out_type` varchar(32) DEFAULT NULL,
    `note` text,
    `order_code` varchar(64) DEFAULT NULL,
    `product` varchar(64) DEFAULT NULL,
    `order_id` int(11) DEFAULT NULL,
    `order_item_id` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    -- a period's documents in the order of date and entry, a page of them, and their total, read from
    -- the index alone
    KEY `idx_stock_out_date` (`out_date`, `id`, `money`),
    KEY `idx_stock_out_order` (`order_id`),
    KEY `idx_stock_out_order_item` (`order_item_id`),
    -- a code names one document: taken inside the save's transaction, never twice
    UNIQUE KEY `idx_stock_out_code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `stock_in_item` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `stock_in_id` int(11) DEFAULT NULL,
    `inventory_id` int(11) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `color` varchar(64) DEFAULT NULL,
    `length` double DEFAULT NULL,
    `quantity` double DEFAULT NULL,
    `unit` varchar(32) DEFAULT NULL,
    `price` double DEFAULT NULL,
    `money` double DEFAULT NULL,
    `note` varchar(32) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_stock_in_item_doc` (`stock_in_id`),
    KEY `idx_stock_in_item_inventory` (`inventory_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `stock_in` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `code` varchar(64) DEFAULT NULL,
    `handler` varchar(255) DEFAULT NULL,
    `money` double DEFAULT NULL,
    `in_date` date DEFAULT NULL,
    `note` text,
    PRIMARY KEY (`id`),
    -- as the stock-out documents' date key
    KEY `idx_stock_in_date` (`in_date`, `id`, `money`),
    UNIQUE KEY `idx_stock_in_code` (`code`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `color` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `color` varchar(64) DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `inventory_left` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `inventory_id` int(11) DEFAULT NULL,
    -- name, spec, colour and unit are copied from the stock item: as wide as there, not varchar(20)
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT '',
    `color` varchar(64) DEFAULT '',
    `unit` varchar(32) DEFAULT NULL,
    `length` double DEFAULT NULL,
    `length_left` double DEFAULT NULL,
    `left_date` date DEFAULT NULL,
    `trash` double DEFAULT NULL,
    -- the stock-out line whose cut left the piece: giving that line back takes the piece away
    `stock_out_item_id` int(11) DEFAULT NULL,
    -- the remaining length that cut left: shorter now when another line has cut from the piece since
    `length_made` double DEFAULT NULL,
    -- the bar's first piece when the piece is a second one of the same bar: a give-back counts bars
    `bar_piece_id` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_inventory_left_inventory` (`inventory_id`),
    KEY `idx_inventory_left_item` (`name`, `spec`, `color`),
    KEY `idx_inventory_left_made_by` (`stock_out_item_id`),
    -- the leftover window lists the pieces of a period
    KEY `idx_inventory_left_date` (`left_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Leftover pieces a stock-out line took below their scrap length, kept as they were so that giving
-- the line back brings them back under their own id (`piece_id`).
CREATE TABLE IF NOT EXISTS `inventory_left_removed` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `piece_id` int(11) NOT NULL,
    `inventory_id` int(11) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT '',
    `color` varchar(64) DEFAULT '',
    `unit` varchar(32) DEFAULT NULL,
    `length` double DEFAULT NULL,
    `length_left` double DEFAULT NULL,
    `left_date` date DEFAULT NULL,
    `trash` double DEFAULT NULL,
    `stock_out_item_id` int(11) DEFAULT NULL,
    `length_made` double DEFAULT NULL,
    `bar_piece_id` int(11) DEFAULT NULL,
    `removed_by` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `idx_inventory_left_removed_piece` (`piece_id`),
    KEY `idx_inventory_left_removed_by` (`removed_by`),
    KEY `idx_inventory_left_removed_made_by` (`stock_out_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The last number handed out per kind of stock document ('in', 'out') and day: two workstations
-- coding documents at once never get the same code.
CREATE TABLE IF NOT EXISTS `stock_code` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `kind` varchar(8) NOT NULL,
    `day` date NOT NULL,
    `number` int(11) NOT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `idx_stock_code_day` (`kind`, `day`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `inventory_check` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `inventory_id` int(11) DEFAULT NULL,
    `check_code` varchar(32) DEFAULT NULL,
    `item_name` varchar(64) DEFAULT NULL,
    `item_spec` varchar(64) DEFAULT NULL,
    `item_color` varchar(64) DEFAULT NULL,
    `last_date` date DEFAULT NULL,
    `this_date` date DEFAULT NULL,
    `last_quantity` double DEFAULT NULL,
    `stock_in` double DEFAULT NULL,
    `stock_out` double DEFAULT NULL,
    `virtual_quantity` double DEFAULT NULL,
    `actual_quantity` double DEFAULT NULL,
    `difference` double DEFAULT NULL,
    `use_rate` double DEFAULT NULL,
    `difference_reason` text,
    `note` text,
    `handler` varchar(255) DEFAULT NULL,
    -- where the books stood at the count: the item's last stock-in and stock-out line its figures take
    -- (0 for none); NULL on a check stored before they were kept, whose period ends with its day
    `last_in_item_id` int(11) DEFAULT NULL,
    `last_out_item_id` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_inventory_check_inventory` (`inventory_id`),
    KEY `idx_inventory_check_date` (`this_date`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
