; KV-9 Ultra firmware: the entries of rational.s, which lies in the second
; 8K-word page, for the calculator's page-relative CALLs: each one jumps
; there, and the routine returns to the caller.
rq_push:
        LJMP rqf_push
rq_pop_a:
        LJMP rqf_pop_a
rq_pop_b:
        LJMP rqf_pop_b
rq_none:
        LJMP rqf_none
rq_number:
        LJMP rqf_number
rq_operand:
        LJMP rqf_operand
rq_postfix:
        LJMP rqf_postfix
rq_apply:
        LJMP rqf_apply
rq_frac_div:
        LJMP rqf_frac_div
rq_frac_add:
        LJMP rqf_frac_add
rq_frac_keep:
        LJMP rqf_frac_keep
rq_finish:
        LJMP rqf_finish
rq_tofrac:
        LJMP rqf_tofrac
rq_copy:
        LJMP rqf_copy
