# Example programs, benchmarks and other optional targets.
