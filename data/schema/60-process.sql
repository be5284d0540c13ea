-- Production process: step definitions, the steps of order lines, workers and
-- the work log. Column order is fixed: views and prints read cells by position.

-- Catalogue of production steps. One definition per name is kept by the form,
-- not by a key. due_day belongs to the workshop screen program.
CREATE TABLE IF NOT EXISTS `step_define` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `step_name` varchar(32) DEFAULT NULL,
  `measure` varchar(32) DEFAULT NULL,
  `unit` varchar(20) DEFAULT NULL,
  `price` double DEFAULT NULL,
  `default_worker` varchar(32) DEFAULT NULL,
  `due_day` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `step_name` (`step_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Production steps of order lines, with copies of the line's texts.
CREATE TABLE IF NOT EXISTS `step_item` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_item_id` int(11) DEFAULT NULL,
  `name` varchar(32) DEFAULT NULL,
  `worker` varchar(32) DEFAULT NULL,
  `start_time` datetime DEFAULT NULL,
  `end_time` datetime DEFAULT NULL,
  `quantity` double DEFAULT NULL,
  `unit` varchar(20) DEFAULT NULL,
  `price` double DEFAULT NULL,
  `money` double DEFAULT NULL,
  `measure` varchar(32) DEFAULT NULL,
  `order_code` varchar(64) DEFAULT NULL,
  `customer` varchar(64) DEFAULT NULL,
  `item_name` varchar(64) DEFAULT NULL,
  -- product code, or the list of all glass or board pieces of the line
  `item_code` text,
  -- product size, or the sizes of all glass or board pieces: can outgrow 64
  `size` text,
  `color` varchar(64) DEFAULT NULL,
  `note` text,
  `status` varchar(20) DEFAULT NULL,
  `finish_flag` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `order_item_name` (`order_item_id`, `name`),
  -- a period's steps and their totals (quantity, money) read from the index alone
  KEY `start_time` (`start_time`, `quantity`, `money`),
  KEY `end_time` (`end_time`, `quantity`, `money`),
  -- the lines still in production, read from the index alone at every turn of the workshop screen
  KEY `open_steps` (`end_time`, `order_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Column captions of step_item, same columns in the same order; the first row
-- holds the captions.
CREATE TABLE IF NOT EXISTS `step_item_label` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `order_item_id` varchar(64) DEFAULT NULL,
  `name` varchar(64) DEFAULT NULL,
  `worker` varchar(64) DEFAULT NULL,
  `start_time` varchar(64) DEFAULT NULL,
  `end_time` varchar(64) DEFAULT NULL,
  `quantity` varchar(64) DEFAULT NULL,
  `unit` varchar(64) DEFAULT NULL,
  `price` varchar(64) DEFAULT NULL,
  `money` varchar(64) DEFAULT NULL,
  `measure` varchar(64) DEFAULT NULL,
  `order_code` varchar(64) DEFAULT NULL,
  `customer` varchar(64) DEFAULT NULL,
  `item_name` varchar(64) DEFAULT NULL,
  `item_code` varchar(64) DEFAULT NULL,
  `size` varchar(64) DEFAULT NULL,
  `color` varchar(64) DEFAULT NULL,
  `note` varchar(64) DEFAULT NULL,
  `status` varchar(20) DEFAULT NULL,
  `finish_flag` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO `step_item_label` (`id`, `order_item_id`, `name`, `worker`, `start_time`, `end_time`, `quantity`, `unit`, `price`, `money`, `measure`, `order_code`, `customer`, `item_name`, `item_code`, `size`, `color`, `note`, `status`, `finish_flag`) VALUES (1, 'order_item_id', '加工环节', '作业员', '登记时间', '完成时间', '数量', '单位', '单价(元)', '金额(元)', '计量方法', '订单号', '客户', '产品', '款式', '尺寸', '颜色', '备注', '状态', 'finish_flag');

-- Workshop workers. Names are copied into 32-character columns elsewhere.
CREATE TABLE IF NOT EXISTS `worker` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(32) DEFAULT NULL,
  `phone` varchar(32) DEFAULT NULL,
  `department` varchar(32) DEFAULT NULL,
  `note` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Work log: one row per assigned step, with copies of the step's texts and
-- amounts. Columns copied from step_item are as wide as there.
CREATE TABLE IF NOT EXISTS `make_log` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `step` varchar(32) DEFAULT NULL,
  `worker` varchar(32) DEFAULT NULL,
  `order_code` varchar(64) DEFAULT NULL,
  `customer` varchar(64) DEFAULT NULL,
  `product` varchar(64) DEFAULT NULL,
  -- copy of step_item.item_code, which may list every glass or board piece
  `product_code` text,
  `color` varchar(64) DEFAULT NULL,
  -- copy of step_item.size, which may list the sizes of every piece
  `size` text,
  `price` double DEFAULT NULL,
  `quantity` double DEFAULT NULL,
  `money` double DEFAULT NULL,
  `assign_date` date DEFAULT NULL,
  `finish_date` date DEFAULT NULL,
  `note` text,
  `fullname` varchar(32) DEFAULT NULL,
  `priority` double DEFAULT NULL,
  `step_item_id` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`),
  -- one row per step; a blank row of the log has no step (NULL), so any number of them fit
  UNIQUE KEY `step_item_id` (`step_item_id`),
  KEY `assign_date` (`assign_date`, `priority`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
