"""unitarrays's rows of bench/ratios.py: the module against three direct calls of ones."""


def module_rows(t, kit):
    for side in (1, 100, 1000):
        case = f"3_results_{side}x{side}"
        m, d = t.get(f"unitarrays/{case}/module"), t.get(f"unitarrays/{case}/ones_direct")
        if m and d:
            kit.modules.add(f"unitarrays {case}: module / three direct ones", m / d, 1.3, higher_is_better=False,
                        detail=f"module {kit.fmt_time(m)}, ones x3 {kit.fmt_time(d)}")
