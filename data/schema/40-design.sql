-- Product design catalogue: designs, the design group tree and the picture library.

-- One row per product design. Names are unique: saving a repeated name must fail.
CREATE TABLE IF NOT EXISTS `design` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(128) DEFAULT NULL,
  `script` longtext,
  `script_ext` longtext,
  -- PNG bytes of the design picture; a plain BLOB stops at 64 KB
  `picture` mediumblob,
  `tag` text,
  `priority` double DEFAULT NULL,
  `group` varchar(64) DEFAULT NULL,
  `note` text,
  `pic_filename` varchar(255) DEFAULT NULL,
  PRIMARY KEY (`id`),
  UNIQUE KEY `name` (`name`),
  KEY `group_priority` (`group`, `priority`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The design group tree, one row per node and column in pre-order; rows are
-- read back in insertion order, and every save rewrites the whole table.
CREATE TABLE IF NOT EXISTS `design_group` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `row_num` int(11) DEFAULT NULL,
  `column_num` int(11) DEFAULT NULL,
  `parent_row` int(11) DEFAULT NULL,
  `name` varchar(64) DEFAULT NULL,
  `level` int(11) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Picture library of opening-way pictures; the first picture gets id 34,
-- as in databases where the upgrade created the table.
CREATE TABLE IF NOT EXISTS `pic_list` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(64) DEFAULT NULL,
  -- image file bytes; mediumblob so that pictures over 64 KB are stored whole
  `pic_data` mediumblob,
  `note` text,
  `file_name` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB AUTO_INCREMENT=34 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
