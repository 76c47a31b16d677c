; Placeholders for the library routines that are still being written: each
; answers FPS_DOMAIN (ACC and FP_ERR, Z clear), so the calculator shows
; Math ERROR for its function. FPSTUB_<routine> marks a placeholder for the
; firmware tests, which skip the function's cases while it is one. When the
; real routine arrives, its lines here go.

FPSTUB_fp_tofrac = 1
fp_tofrac:
        LJMP fpstub_domain

fpstub_domain:
        MOV A,#FPS_DOMAIN
        MOV FP_ERR,A
        BCLR STATUS,Z
        RET
