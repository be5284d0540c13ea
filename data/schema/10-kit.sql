-- Shared settings of every workstation and the captions of renamable labels.

-- Shared key/value settings. A key may hold any print name, so pname is wide;
-- reads take the first row of a key, so the key is indexed but not unique.
CREATE TABLE IF NOT EXISTS `parameter` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `pname` varchar(128) DEFAULT NULL,
    `pvalue` text DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_parameter_pname` (`pname`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Texts of renamable labels, one row per label object name.
CREATE TABLE IF NOT EXISTS `xlabel` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `object_name` varchar(128) DEFAULT NULL,
    `label` varchar(255) DEFAULT NULL,
    PRIMARY KEY (`id`),
    UNIQUE KEY `uq_xlabel_object_name` (`object_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
