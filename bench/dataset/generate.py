#!/usr/bin/env python3
"""Writes the rows of a busy firm's database as tab-separated files, one per table, for LOAD DATA.

Usage: generate.py OUTDIR [SCALE]
SCALE 1.0 (the default) gives 2,000 customers, 50,000 orders over five years, 300,000 order
lines with their doors, 3,000,000 cutting-list rows, 600,000 production steps with their work
log, 5,000 stock items with stock documents and leftover pieces, payments and deliveries.
Money columns of each order agree with its lines, additional costs and payments, so that a
recompute changes nothing. The output is the same for the same scale (fixed random seed).
"""

import datetime
import os
import random
import sys

OUT = sys.argv[1]
SCALE = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
rnd = random.Random(20261214)

N_CUSTOMERS = max(20, int(2000 * SCALE))
N_ORDERS = max(100, int(50000 * SCALE))
LINES_PER_ORDER = 6  # 300,000 lines
CUTS_PER_LINE = 10  # 3,000,000 cutting-list rows
STEPS_PER_LINE = 2  # 600,000 production steps
N_ITEMS = max(50, int(5000 * SCALE))
END = datetime.date(2026, 12, 14)
START = END - datetime.timedelta(days=5 * 365)
COMPANY_CODE = "QN"

SURNAMES = "王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋蔡余杜叶程苏魏吕丁任沈姚卢姜崔钟谭陆汪范金石廖贾夏韦付方白邹孟熊秦邱江尹薛闫段雷侯龙史陶黎贺顾毛郝龚邵万钱严覃武戴莫孔向汤"
GIVEN = "伟芳娜敏静丽强磊军洋勇艳杰娟涛明超秀霞平刚桂英华玉兰红梅建国志文斌辉鹏宇浩凯俊峰林海波亮晨婷雪琳欣怡佳"
PLACES = ["东莞", "佛山", "广州", "深圳", "中山", "江门", "珠海", "惠州", "肇庆", "清远", "顺德", "南海", "番禺", "增城",
          "从化", "花都", "三水", "高明", "新会", "台山"]
SHOP_WORDS = ["门窗", "铝艺", "装饰", "建材", "门业", "家居", "幕墙", "五金"]
SHOP_TAILS = ["店", "经营部", "有限公司", "工作室", "商行"]
ROADS = ["人民路", "建设路", "解放路", "中山路", "新华路", "和平路", "东风路", "工业大道", "环城路", "滨江路"]
CATEGORIES = ["金牌", "银牌", "普通", "工程", "零售", "代理"]
REGIONS = ["华南", "华东", "华北", "华中", "西南", "西北", "东北", "港澳"]
SHOPS = ["总店", "南城店", "北城店", "东区店", "西区店", "城南店", "新区店", "展厅"]
PRODUCTS = ["平开窗", "推拉窗", "推拉门", "平开门", "折叠门", "吊趟门", "纱窗", "百叶窗", "淋浴房", "阳台窗", "固定窗",
            "上悬窗"]
SERIES = ["50系列", "60系列", "70系列", "80系列", "90系列", "108系列", "120系列"]
COLORS = ["香槟", "咖啡", "银白", "黑色", "古铜", "木纹", "象牙白", "深灰", "钛金", "拉丝银"]
OPEN_WAYS = ["左开", "右开", "内开", "外开", "双开", "推拉"]
PROFILES = ["边框", "扇框", "中梃", "压线", "光企", "勾企", "上方", "下方", "玻璃压条", "转角料"]
GLASS = ["5mm钢化玻璃", "5+9A+5中空玻璃", "6mm磨砂玻璃", "8mm钢化玻璃", "夹胶玻璃", "Low-E中空玻璃"]
ACCESSORIES = ["合页", "执手", "滑轮", "锁具", "密封条", "毛条", "角码", "螺丝"]
STEPS = ["下料", "组装", "打胶", "装玻璃", "质检", "包装", "安装"]
WORKERS = [("%s%s" % (s, g)) for s, g in zip("王李张刘陈杨黄赵吴周徐孙马朱胡郭何高林罗郑梁谢宋唐许韩冯邓曹彭曾肖田董袁潘于蒋",
                                              "伟强磊军勇杰涛明超刚华建国文斌辉鹏宇浩凯俊峰林海波亮晨")]
USERS = ["admin", "小王", "小李", "张会计", "陈经理"]
PAY_USAGE = ["订金", "货款", "尾款", "安装费"]
PAY_METHOD = ["现金", "转账", "微信", "支付宝", "支票"]
UNITS = ["樘", "平方", "套", "件"]


def esc(v):
    if v is None:
        return "\\N"
    if isinstance(v, float):
        return repr(round(v, 2))
    s = str(v)
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


class Table:
    def __init__(self, name, columns):
        self.name = name
        self.columns = columns
        self.f = open(os.path.join(OUT, name + ".tsv"), "w", encoding="utf-8")
        self.count = 0

    def add(self, *values):
        self.f.write("\t".join(esc(v) for v in values))
        self.f.write("\n")
        self.count += 1

    def close(self):
        self.f.close()


def person():
    return rnd.choice(SURNAMES) + "".join(rnd.choice(GIVEN) for _ in range(rnd.choice((1, 2))))


def phone():
    return "1%d%09d" % (rnd.choice((3, 5, 8, 9)), rnd.randrange(10 ** 9))


def tel():
    return "0%d-%08d" % (rnd.choice((20, 755, 757, 760, 769, 750)), rnd.randrange(10 ** 8))


def day(d):
    return d.isoformat()


def main():
    os.makedirs(OUT, exist_ok=True)
    tables = []

    def table(name, columns):
        t = Table(name, columns)
        tables.append(t)
        return t

    manufacturer = table("manufacturer", ["name", "tel", "fax", "address", "email", "code"])
    manufacturer.add("广东恒信门窗有限公司", tel(), tel(), "佛山市南海区工业大道88号", "sales@hengxin.example", COMPANY_CODE)
    for name, t in (("customer_category", CATEGORIES), ("region", REGIONS), ("shop", SHOPS)):
        tt = table(name, ["name"])
        for n in t:
            tt.add(n)
    salesmen = [person() for _ in range(12)]
    st = table("salesman", ["name", "region"])
    for s in salesmen:
        st.add(s, rnd.choice(REGIONS))
    wt = table("worker", ["name", "phone", "department"])
    for w in WORKERS:
        wt.add(w, phone(), rnd.choice(("下料车间", "组装车间", "安装队")))
    sd = table("step_define", ["step_name", "measure", "unit", "price", "default_worker", "due_day"])
    for i, s in enumerate(STEPS):
        sd.add(s, "按面积" if i % 2 else "按数量", "平方" if i % 2 else "樘", float(5 + i * 3), WORKERS[i], 2 + i)

    # Customers: shops and persons with unique names.
    customers = []
    ct = table("customer", ["name", "code", "telephone", "fax", "address", "salesman", "region", "category", "shop",
                            "delivery", "linkman", "phone", "email", "qq", "website", "discount", "note"])
    seen = set()
    while len(customers) < N_CUSTOMERS:
        if rnd.random() < 0.6:
            name = rnd.choice(PLACES) + person() + rnd.choice(SHOP_WORDS) + rnd.choice(SHOP_TAILS)
        else:
            name = person()
        if name in seen:
            name = "%s%d" % (name, len(customers))
        seen.add(name)
        customers.append(name)
        ct.add(name, "KH%05d" % len(customers), tel(), tel() if rnd.random() < 0.4 else "",
               "%s市%s%d号" % (rnd.choice(PLACES), rnd.choice(ROADS), rnd.randrange(1, 999)), rnd.choice(salesmen),
               rnd.choice(REGIONS), rnd.choice(CATEGORIES), rnd.choice(SHOPS), "", person(), phone(), "", "", "",
               rnd.choice((1.0, 0.95, 0.9, 0.85)), "老客户" if rnd.random() < 0.1 else "")

    # Stock items: profiles (bars of 6 m), glass, accessories.
    items = []
    it = table("inventory", ["name", "spec", "color", "length", "trash", "weight_rate", "product", "use_rate",
                             "quantity", "waring_quantity", "price_in", "price_out", "money", "unit", "note", "handler",
                             "manufacturer", "code", "position_code", "warehouse", "category", "barcode"])
    for i in range(N_ITEMS):
        kind = i % 10
        if kind < 6:
            name, spec, unit, length, warehouse = rnd.choice(PROFILES), rnd.choice(SERIES), "支", 6.0, "型材"
        elif kind < 8:
            name, spec, unit, length, warehouse = rnd.choice(GLASS), "%dmm" % rnd.choice((5, 6, 8, 10)), "平方", 0.0, "玻璃"
        else:
            name, spec, unit, length, warehouse = rnd.choice(ACCESSORIES), "M%d" % rnd.randrange(4, 12), "个", 0.0, "五金"
        color = rnd.choice(COLORS)
        qty = float(rnd.randrange(0, 800))
        price = round(rnd.uniform(8, 260), 2)
        items.append((i + 1, name, spec, color, unit, price))
        it.add(name, "%s-%d" % (spec, i), color, length, 0.05, 1.2, "", 0.92, qty, 20.0, price, round(price * 1.3, 2),
               round(qty * price, 2), unit, "", "admin", "兴发铝业", "WL%05d" % i, "A-%02d-%02d" % (i % 40, i % 17),
               warehouse, warehouse, "69%011d" % i)

    orders = table("order", ["id", "code", "customer", "order_content", "money_sum", "money_get", "pay_status",
                             "process_status", "order_description", "order_date", "due_date", "priority", "note",
                             "user", "print", "money_cut"])
    lines = table("order_item", ["id", "order_id", "name", "code", "spec", "description", "quantity", "unit", "price",
                                 "money", "cost", "back", "back_reason", "order_code", "customer", "color",
                                 "last_print_type"])
    doors = table("door", ["id", "order_item_id", "width", "height", "count", "type", "pure", "up_window",
                           "down_window", "door_height", "product_name", "design_id", "product_size"])
    door_ext = table("door_ext", ["id", "door_id", "drop_height", "open_way", "suit_count", "color"])
    cuts = table("out_item", ["order_item_id", "name", "size", "area", "count", "total", "note", "color", "spec",
                              "item_name", "stock_flag"])
    steps = table("step_item", ["id", "order_item_id", "name", "worker", "start_time", "end_time", "quantity", "unit",
                                "price", "money", "measure", "order_code", "customer", "item_name", "item_code", "size",
                                "color", "note", "status", "finish_flag"])
    makelog = table("make_log", ["step", "worker", "order_code", "customer", "product", "product_code", "color",
                                 "size", "price", "quantity", "money", "assign_date", "finish_date", "note", "fullname",
                                 "priority", "step_item_id"])
    pays = table("pay", ["order_id", "order_code", "customer", "money_sum", "money_cut", "money_get", "pay_money",
                         "pay_date", "money_left", "payee", "usage", "method", "note"])
    deliveries = table("delivery", ["order_id", "order_code", "customer", "address", "customer_tel", "package",
                                    "biil_code", "cost", "delivery_date", "delivery_company", "delivery_tel", "handler",
                                    "note"])
    ext = table("ext_cost", ["order_id", "name", "price", "quantity", "unit", "money", "reason"])
    souts = table("stock_out", ["id", "code", "out_date", "money", "handler", "out_type", "note", "order_code",
                                "product", "order_id", "order_item_id"])
    sout_items = table("stock_out_item", ["stock_out_id", "inventory_id", "name", "spec", "color", "length",
                                          "quantity", "unit", "price", "money", "note", "out_item_id",
                                          "inventory_type"])

    days = (END - START).days + 1
    per_day = {}
    line_id = 0
    door_id = 0
    step_id = 0
    cut_id = 0
    sout_id = 0
    for oid in range(1, N_ORDERS + 1):
        # Orders spread evenly over the five years, in date order like a real table.
        d = START + datetime.timedelta(days=(oid - 1) * days // N_ORDERS)
        serial = per_day.get(d, 0) + 1
        per_day[d] = serial
        code = "%s%s-%d" % (COMPANY_CODE, d.strftime("%Y%m%d"), serial)
        cust = rnd.choice(customers)
        age = (END - d).days
        n_lines = rnd.randint(LINES_PER_ORDER - 3, LINES_PER_ORDER + 3)
        line_money = 0.0
        finished_steps = 0
        all_steps = 0
        content = []
        color = rnd.choice(COLORS)
        for _ in range(n_lines):
            line_id += 1
            door_id += 1
            product = rnd.choice(PRODUCTS)
            series = rnd.choice(SERIES)
            w = rnd.randrange(600, 2400, 10)
            h = rnd.randrange(900, 2600, 10)
            count = rnd.randint(1, 4)
            area = round(w * h / 1e6 * count, 2)
            price = float(rnd.choice((280, 320, 360, 420, 480, 560, 680)))
            money = round(area * price, 2)
            line_money += money
            content.append(product)
            lines.add(line_id, oid, product, series, "%dx%d" % (w, h),
                      "%s %s [%s]" % (color, rnd.choice(GLASS), rnd.choice(OPEN_WAYS)), area, "平方", price, money,
                      round(money * 0.6, 2), 0, "", code, cust, color, "")
            doors.add(door_id, line_id, w, h, count, 0, 0, 0, 0, h, product, rnd.randrange(1, 200), "%dx%d" % (w, h))
            door_ext.add(door_id + 11, door_id, 0.0, rnd.choice(OPEN_WAYS), count, color)
            for k in range(CUTS_PER_LINE):
                cut_id += 1
                if k < 6:
                    name = PROFILES[k]
                    size = str(w - 40 if k % 2 else h - 40)
                    cuts.add(line_id, name, size, 0.0, 2 * count, round(int(size) * 2 * count / 1000, 2), "",
                             color, series, name, 1 if age > 30 else 0)
                elif k < 8:
                    gw, gh = w - 120, (h - 150) // 2
                    cuts.add(line_id, rnd.choice(GLASS), "%dx%d" % (gw, gh), round(gw * gh / 1e6, 3), count,
                             round(gw * gh / 1e6 * count, 3), "", "透明", "", "玻璃", 0)
                else:
                    cuts.add(line_id, rnd.choice(ACCESSORIES), "", 0.0, 4 * count, float(4 * count), "", color, "",
                             "五金", 0)
            for s in range(STEPS_PER_LINE):
                step_id += 1
                all_steps += 1
                name = STEPS[s * 3 % len(STEPS)]
                worker = rnd.choice(WORKERS)
                start = datetime.datetime.combine(d, datetime.time(8)) + datetime.timedelta(days=1 + s, hours=s)
                done = age > 20 or (age > 5 and rnd.random() < 0.5)
                finished_steps += done
                end = start + datetime.timedelta(hours=rnd.randint(2, 30)) if done else None
                smoney = round(area * 12, 2)
                steps.add(step_id, line_id, name, worker, start.strftime("%Y-%m-%d %H:%M:%S"),
                          end.strftime("%Y-%m-%d %H:%M:%S") if end else None, area, "平方", 12.0, smoney, "按面积",
                          code, cust, product, series, "%dx%d" % (w, h), color, "", "完成" if done else "进行中",
                          1 if done else 0)
                makelog.add(name, worker, code, cust, product, series, color, "%dx%d" % (w, h), 12.0, area, smoney,
                            day(start.date()), day(end.date()) if end else None, "", worker, 1.0, step_id)
            if age > 30:
                # Finished lines took their profiles out of stock.
                sout_id += 1
                souts.add(sout_id, "CK%s-%d" % (d.strftime("%Y%m%d"), sout_id), day(d + datetime.timedelta(days=1)),
                          0.0, "admin", "加工出库", "", code, product, oid, line_id)
                for _ in range(2):
                    item = rnd.choice(items)
                    q = float(rnd.randint(1, 6))
                    sout_items.add(sout_id, item[0], item[1], item[2], item[3], 6.0, q, item[4], item[5],
                                   round(q * item[5], 2), "", cut_id, 0)
        ext_money = 0.0
        if rnd.random() < 0.2:
            q = float(rnd.randint(1, 10))
            p = float(rnd.choice((30, 50, 80, 120)))
            ext_money = round(p * q, 2)
            ext.add(oid, "", p, q, "件", ext_money, rnd.choice(("安装费", "运输费", "加急费", "搬运上楼")))
        money_sum = round(line_money + ext_money, 2)
        money_cut = float(rnd.choice((0, 0, 0, 0, 50, 100, 200)))
        due = money_sum - money_cut
        paid = 0.0
        if age > 60:
            plan = [0.3, 0.7] if rnd.random() < 0.9 else [0.3]
        elif age > 10:
            plan = [0.3]
        else:
            plan = [0.3] if rnd.random() < 0.5 else []
        for k, share in enumerate(plan):
            amount = round(due * share, 2)
            paid += amount
            pays.add(oid, code, cust, money_sum, money_cut, round(paid, 2), amount,
                     day(d + datetime.timedelta(days=k * 20)), round(due - paid, 2), rnd.choice(USERS),
                     PAY_USAGE[0] if k == 0 else PAY_USAGE[1 + k % 2], rnd.choice(PAY_METHOD), "")
        paid = round(paid, 2)
        pay_status = 0.0 if due == 0 else int(paid * 100 / due + 0.5) * 0.01
        process_status = round(finished_steps / all_steps, 2) if all_steps else 0.0
        if age > 25:
            deliveries.add(oid, code, cust, "%s市%s%d号" % (rnd.choice(PLACES), rnd.choice(ROADS), rnd.randrange(999)),
                           phone(), "%d件" % n_lines, "WB%09d" % oid, float(rnd.choice((0, 80, 150, 300))),
                           day(d + datetime.timedelta(days=20)), rnd.choice(("顺丰物流", "德邦物流", "自提", "本厂送货")),
                           tel(), rnd.choice(USERS), "")
        orders.add(oid, code, cust, "、".join(sorted(set(content))), money_sum, paid, pay_status, process_status,
                   "加急" if rnd.random() < 0.05 else None, day(d), day(d + datetime.timedelta(days=15)),
                   float(rnd.randint(0, 5)), "送货上门" if rnd.random() < 0.1 else "", rnd.choice(USERS),
                   "可以生产" if age > 3 and rnd.random() < 0.9 else "", money_cut)

    # Stock-in documents and leftover pieces of profiles.
    sin = table("stock_in", ["id", "code", "handler", "money", "in_date", "note"])
    sin_items = table("stock_in_item", ["stock_in_id", "inventory_id", "name", "spec", "color", "length", "quantity",
                                        "unit", "price", "money", "note"])
    n_in = max(10, int(3000 * SCALE))
    for i in range(1, n_in + 1):
        d = START + datetime.timedelta(days=i * days // n_in)
        total = 0.0
        for _ in range(10):
            item = rnd.choice(items)
            q = float(rnd.randint(10, 200))
            total += q * item[5]
            sin_items.add(i, item[0], item[1], item[2], item[3], 6.0, q, item[4], item[5], round(q * item[5], 2), "")
        sin.add(i, "RK%s-%d" % (d.strftime("%Y%m%d"), i), "admin", round(total, 2), day(d), "")
    left = table("inventory_left", ["inventory_id", "name", "spec", "color", "unit", "length", "length_left",
                                    "left_date", "trash"])
    for i in range(max(100, int(30000 * SCALE))):
        item = rnd.choice(items[: max(1, len(items) * 6 // 10)])
        length = float(rnd.randrange(300, 5800, 10))
        left.add(item[0], item[1], item[2], item[3], item[4], length, length,
                 day(START + datetime.timedelta(days=rnd.randrange(days))), 0.0)

    for t in tables:
        t.close()
    with open(os.path.join(OUT, "load.sql"), "w", encoding="utf-8") as f:
        f.write("SET unique_checks = 0; SET foreign_key_checks = 0;\n")
        for t in tables:
            f.write("LOAD DATA LOCAL INFILE '%s' INTO TABLE `%s` CHARACTER SET utf8mb4 (%s);\n"
                    % (os.path.join(OUT, t.name + ".tsv"), t.name, ", ".join("`%s`" % c for c in t.columns)))
        f.write("SET unique_checks = 1; SET foreign_key_checks = 1;\n")
    for t in tables:
        print("%-16s %9d rows" % (t.name, t.count))


main()
