-- Fax files shared by all workstations and the fax message store.

CREATE TABLE IF NOT EXISTS `fax_share` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `file_name` varchar(256) DEFAULT NULL,
    `file_data` longblob,
    PRIMARY KEY (`id`),
    KEY `idx_fax_share_file_name` (`file_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `message` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `title` varchar(64) DEFAULT NULL,
    `fax_num` varchar(32) DEFAULT NULL,
    -- a customer's name from the phone book: as wide as `customer`.`name`, not varchar(32)
    `customer` varchar(64) DEFAULT NULL,
    `message_type` varchar(32) DEFAULT NULL,
    `schedule_time` datetime DEFAULT NULL,
    `finish_time` datetime DEFAULT NULL,
    `fax_file` varchar(256) DEFAULT NULL,
    `state` text,
    `note` text,
    `is_trash` varchar(20) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_message_finish_time` (`finish_time`),
    KEY `idx_message_type` (`message_type`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
