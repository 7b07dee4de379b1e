"""constrained_product's rows of bench/ratios.py: the module against its symmetric product."""


def module_rows(t, kit):
    for side, kk in ((104, 100), (104, 300), (104, 1000), (52, 1000), (80, 1000)):
        case = f"stencil7_{side}^3/k={kk}"
        m, k = t.get(f"constrained_product/{case}/module"), t.get(f"constrained_product/{case}/kernel")
        if m and k:
            kit.modules.add(f"constrained_product {case}: module / its symmetric product", m / k, 1.15,
                        higher_is_better=False, detail=f"module {kit.fmt_time(m)}, product {kit.fmt_time(k)}")
    kit.per_unit("constrained_product", [(f"stencil7_{s}^3/k=1000", s ** 3) for s in (52, 80, 104)])
