# The fuzz targets and the libraries each one drives; read by fuzz/ (as
# libFuzzer programs) and by tests/faults/ (as replay tests of the corpora),
# through a daycount_fuzz_target(name libraries...) function of their own.
daycount_fuzz_target(calendar engine)
daycount_fuzz_target(day_count count engine)
daycount_fuzz_target(key_decoder console)
daycount_fuzz_target(screen_model console)
daycount_fuzz_target(input_fields input console)
daycount_fuzz_target(calendar_file calendar_source engine)
