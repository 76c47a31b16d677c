; KV-9 Ultra firmware: SOLVE (not yet: the prompts' kind PR_KIND_SOLVE
; computes the entry as CALC does).
sv_run:
        JMP compute_at
