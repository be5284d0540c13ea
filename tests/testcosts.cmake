# Seconds per test of ten or more on a quiet machine, longest first (support/testcosts.sh writes it from a run of
# the whole suite there).
set(QUARN_TEST_SECONDS
    print_tst_printconsole_ranges 46
    print_tst_printconsole_ranges2 46
    print_tst_printconsole_ranges3 46
    entry_tst_sharedleftovers_days3 28
    entry_tst_sharedleftovers_days2 27
    entry_tst_sharedleftovers_days 25
    entry_tst_sharedleftovers 23
    entry_tst_sharedleftovers_days4 20
)
