# Seconds per test of ten or more, longest first, as a run of the suite on a busy machine measured them (beside
# other builds, about three times a quiet run's). support/testcosts.sh writes the file from such a run.
set(QUARN_TEST_SECONDS
    db_tst_restoreexits 209
    db_tst_dbconnection 186
    db_tst_restorehang 179
    db_tst_restorephases 158
    db_tst_ownserver 151
    db_tst_dbserver 138
    print_tst_printconsole_ranges4 130
    db_tst_restorerefusal 120
    transactions 117
    print_tst_printconsole_ranges3 115
    print_tst_printconsole_ranges 110
    print_tst_printconsole_ranges2 110
    layering 93
    db_tst_backupkinds 92
    db_tst_backupkinds_kinds 50
    db_tst_backupkinds_kinds2 50
    print_tst_printconsole 90
    print_tst_printconsole_pages 85
    print_tst_printconsole_spooler 70
    db_tst_serverfolder 82
    db_tst_loginhang 79
    db_tst_upgrade 100
    db_tst_restorecancel 53
    db_tst_office 52
    db_tst_patiencebounds 42
    db_tst_dumpscript 38
    db_tst_loginheld 38
    entry_tst_sharedleftovers 50
    entry_tst_sharedleftovers_days2 80
    entry_tst_sharedleftovers_days3 80
    db_tst_retryingtransaction 26
    customers_tst_company 24
    db_tst_connectstall 24
    kit_tst_preview 24
    db_tst_transactionpatience 22
    entry_tst_sharedleftovers_days 65
    entry_tst_sharedleftovers_days4 70
    entry_tst_typedrows 17
    inventory_tst_stockbooking 13
    inventory_tst_stockeditors 13
    inventory_tst_stockupgrade 12
    process_tst_stepconcurrency 11
)
