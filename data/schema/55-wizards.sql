-- Lookup tables of the formula pickers and input lists.

-- Profile specs offered by the spec picker; duplicates are allowed.
CREATE TABLE IF NOT EXISTS `material_spec` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `spec` varchar(64) DEFAULT NULL,
  `manufacturer` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Glass kinds offered by the glass picker.
CREATE TABLE IF NOT EXISTS `glass` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `name` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Canned processing descriptions; `desc` is a reserved word, always quote it.
CREATE TABLE IF NOT EXISTS `quick_desc` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `desc` text,
  PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Short value lists, one row per value, tagged by list key; no uniqueness.
CREATE TABLE IF NOT EXISTS `param_list` (
  `id` int(11) NOT NULL AUTO_INCREMENT,
  `key_name` varchar(32) DEFAULT NULL,
  `value_name` varchar(64) DEFAULT NULL,
  PRIMARY KEY (`id`),
  KEY `key_name` (`key_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
