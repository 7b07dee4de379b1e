"""halfstored_product's rows of bench/ratios.py: the module against the symmetric product alone."""


def module_rows(t, kit):
    for side in (52, 80, 104):
        case = f"stencil7_{side}^3"
        m, k = t.get(f"halfstored_product/{case}/module"), t.get(f"halfstored_product/{case}/kernel")
        if m and k:
            kit.modules.add(f"halfstored_product {case}: module / kernel", m / k, None,
                        detail=f"module {kit.fmt_time(m)}, kernel {kit.fmt_time(k)}")
    kit.per_unit("halfstored_product", [(f"stencil7_{s}^3", s ** 3) for s in (52, 80, 104)])
