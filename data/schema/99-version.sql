-- A database made from this script is already at the current schema version: the start-up
-- upgrade has nothing to do on it.
INSERT INTO `parameter` (`pname`, `pvalue`)
SELECT 'upgrade_database_v', '24' FROM DUAL
WHERE NOT EXISTS (SELECT 1 FROM `parameter` WHERE `pname` = 'upgrade_database_v');
