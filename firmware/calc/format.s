fmt_round:
        LJMP fp_round10
