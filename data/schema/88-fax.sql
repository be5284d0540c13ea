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

-- The faxes a workstation queued on the office fax server, followed until the server ends them: the server
-- ("host:port") and its job id, the number, the message it was sent from and the fax
-- itself, so that the job is filed once it ends even after the program was closed meanwhile.
CREATE TABLE IF NOT EXISTS `fax_server_job` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `server` varchar(128) NOT NULL,
    `job_id` varchar(32) NOT NULL,
    `fax_num` varchar(32) DEFAULT NULL,
    `message_id` int(11) DEFAULT NULL,
    -- a printout: kept as a draft when the job fails
    `draft_on_failure` tinyint(1) NOT NULL DEFAULT 0,
    `fax_data` longblob,
    `queued_time` datetime DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uk_fax_server_job` (`server`, `job_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The faxes of the office fax server's received folder that a workstation filed or refused: one row each,
-- taken in the transaction that files it, so an office files each fax once.
CREATE TABLE IF NOT EXISTS `fax_server_received` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `server` varchar(128) NOT NULL,
    `file_name` varchar(255) NOT NULL,
    `taken` varchar(16) NOT NULL,
    `taken_time` datetime DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uk_fax_server_received` (`server`, `file_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
