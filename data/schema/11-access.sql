-- Accounts, roles and the privilege names granted to each role.
-- The super-user account is added by the program with a hashed password.

-- Names may repeat; lookups by name use the index. The password column holds
-- a salted hash.
CREATE TABLE IF NOT EXISTS `user` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `username` varchar(255) DEFAULT NULL,
    `password` varchar(255) DEFAULT NULL,
    `pri` int(11) DEFAULT NULL,
    -- as wide as role.role, so that every role name fits
    `role` varchar(32) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_user_username` (`username`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- One row per privilege name granted to a role.
CREATE TABLE IF NOT EXISTS `privilege` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `role_id` int(11) DEFAULT NULL,
    -- names come from priv.dll, which may offer names longer than the built-in ones
    `name` varchar(64) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_privilege_role_id` (`role_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Roles, named freely; accounts refer to a role by its name.
CREATE TABLE IF NOT EXISTS `role` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `role` varchar(32) DEFAULT NULL,
    `note` text DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_role_role` (`role`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
