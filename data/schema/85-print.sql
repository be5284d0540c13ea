-- Report templates, print counters, the caption row of order items and the piece labels of cutting lists.

CREATE TABLE IF NOT EXISTS `report` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `report_name` varchar(65) DEFAULT NULL,
    -- mediumtext, not text: a whole template with its embedded pictures can pass 64 KB
    `tpl_content` mediumtext,
    `render_script` text,
    PRIMARY KEY (`id`),
    -- a template's name is also its file name: one row per name, compared as the database compares names
    UNIQUE KEY `uq_report_name` (`report_name`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- The shipped templates, the same text as reports/std.xml, reports/label.xml and reports/sale.xml of the
-- program folder.
INSERT IGNORE INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (1, 'std', '<?xml version="1.0" encoding="UTF-8"?>
<report title="订单" prints="order">
  <page size="A4" orientation="portrait" margins="12 10 12 10" font-size="10"/>
  <query name="orders">
    SELECT o.`id`, o.`code`, o.`order_date`, o.`due_date`, o.`money_sum`, o.`money_get`, o.`money_cut`, o.`note`
    FROM `order` o WHERE o.`id` IN (:ids[]) ORDER BY o.`id`
  </query>
  <query name="lines">
    SELECT i.`order_code`, i.`name`, i.`code`, i.`color`, i.`spec`, i.`quantity`, i.`unit`, i.`price`, i.`money`
    FROM `order_item` i WHERE i.`order_id` IN (:ids[]) ORDER BY i.`order_id`, i.`id`
  </query>
  <query name="totals">
    SELECT COUNT(*) AS `orders`, SUM(o.`money_sum`) AS `money_sum`, SUM(o.`money_get`) AS `money_get`
    FROM `order` o WHERE o.`id` IN (:ids[])
  </query>
  <header>
    <table width="100%"><tr>
      <td><b><field param="changjia"/></b></td>
      <td align="right">第 <field special="page"/> 页 / 共 <field special="pages"/> 页</td>
    </tr></table>
    <hr/>
  </header>
  <footer>
    <hr/>
    <table width="100%"><tr>
      <td>制表: <field param="yonghu"/></td>
      <td align="right">打印日期: <field special="date"/></td>
    </tr></table>
  </footer>
  <body>
    <h2 align="center">订单确认单</h2>
    <table width="100%" cellpadding="2">
      <tr><td>客户: <field param="KeHu"/></td><td>联系人: <field param="LianXiRen"/></td></tr>
      <tr><td>电话: <field param="DianHua"/></td><td>传真: <field param="ChuanZhen"/></td></tr>
      <tr><td colspan="2">地址: <field param="DiZhi"/></td></tr>
    </table>
    <p><b>订单</b></p>
    <table width="100%" border="1" cellspacing="0" cellpadding="2">
      <tr><th>订单号</th><th>下单日期</th><th>交货日期</th><th>金额</th><th>已收</th><th>备注</th></tr>
      <band query="orders">
        <tr>
          <td><field column="code"/></td>
          <td><field column="order_date"/></td>
          <td><field column="due_date"/></td>
          <td align="right"><field column="money_sum" format="money"/></td>
          <td align="right"><field column="money_get" format="money"/></td>
          <td><field column="note"/></td>
        </tr>
      </band>
    </table>
    <p><b>明细</b></p>
    <table width="100%" border="1" cellspacing="0" cellpadding="2">
      <tr><th>产品名称</th><th>产品编号</th><th>颜色</th><th>规格尺寸</th><th>数量</th><th>单位</th><th>单价</th><th>金额</th></tr>
      <band query="lines">
        <group column="order_code">
          <tr><td colspan="8" bgcolor="#eeeeee">订单号: <field column="order_code"/></td></tr>
        </group>
        <tr>
          <td><field column="name"/></td>
          <td><field column="code"/></td>
          <td><field column="color"/></td>
          <td><field column="spec"/></td>
          <td align="right"><field column="quantity"/></td>
          <td><field column="unit"/></td>
          <td align="right"><field column="price" format="money"/></td>
          <td align="right"><field column="money" format="money"/></td>
        </tr>
      </band>
    </table>
    <p><b>附加费用</b></p>
    <table width="100%" border="1" cellspacing="0" cellpadding="2">
      <tr><th>订单号</th><th>金额</th><th>原因</th></tr>
      <band model="fujiafeiyong">
        <tr><td><field column="0"/></td><td align="right"><field column="1"/></td><td><field column="2"/></td></tr>
      </band>
    </table>
    <p align="right">订单数: <field query="totals" column="orders"/>　合计金额: <field query="totals" column="money_sum" format="money"/>　已收: <field query="totals" column="money_get" format="money"/></p>
  </body>
</report>
');
INSERT IGNORE INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (2, 'label', '<?xml version="1.0" encoding="UTF-8"?>
<report title="材料标签" prints="order">
  <page width="80" height="50" margins="3 3 3 3" font-size="9"/>
  <query name="labels">
    SELECT l.`item_name`, l.`name`, l.`size`, l.`color`, l.`spec`, l.`note`, i.`order_code`, i.`customer`
    FROM `out_item_label` l JOIN `order_item` i ON i.`id` = l.`order_item_id`
    WHERE l.`order_item_id` IN (:pdtIds[]) ORDER BY l.`order_item_id`, l.`id`
  </query>
  <body>
    <band query="labels" break="page">
      <table width="100%" border="1" cellspacing="0" cellpadding="1">
        <tr><td>客户</td><td><field column="customer"/></td><td>订单号</td><td><field column="order_code"/></td></tr>
        <tr><td>产品</td><td colspan="3"><field column="item_name"/></td></tr>
        <tr><td>材料</td><td colspan="3"><b><field column="name"/></b></td></tr>
        <tr><td>尺寸</td><td><field column="size"/></td><td>颜色</td><td><field column="color"/></td></tr>
        <tr><td>规格</td><td colspan="3"><field column="spec"/></td></tr>
        <tr><td>备注</td><td colspan="3"><field column="note"/></td></tr>
      </table>
    </band>
  </body>
</report>
');
INSERT IGNORE INTO `report` (`id`, `report_name`, `tpl_content`) VALUES (3, 'sale', '<?xml version="1.0" encoding="UTF-8"?>
<report title="型材销售单" prints="sale">
  <page size="A4" orientation="portrait" margins="12 10 12 10" font-size="10"/>
  <query name="lines">
    SELECT s.`code`, s.`customer`, s.`order_date`, s.`money_sum`, s.`money_get`, s.`money_cut`,
      s.`money_sum` - s.`money_cut` - s.`money_get` AS `money_want`, s.`note`, c.`telephone`, c.`address`,
      i.`name`, i.`spec`, i.`color`, i.`length`, i.`count`, i.`unit`, i.`weight`, i.`price`, i.`money`,
      i.`note` AS `item_note`
    FROM `sale` s LEFT JOIN `customer` c ON c.`name` = s.`customer` LEFT JOIN `sale_item` i ON i.`sale_id` = s.`id`
    WHERE s.`id` IN (:ids[]) ORDER BY s.`id`, i.`id`
  </query>
  <header>
    <table width="100%"><tr>
      <td><b><field param="changjia"/></b></td>
      <td align="right">第 <field special="page"/> 页 / 共 <field special="pages"/> 页</td>
    </tr></table>
    <hr/>
  </header>
  <footer>
    <hr/>
    <table width="100%"><tr>
      <td>制单: <field param="yonghu"/></td>
      <td align="right">打印日期: <field special="date"/></td>
    </tr></table>
  </footer>
  <body>
    <h2 align="center">型材销售单</h2>
    <table width="100%" border="1" cellspacing="0" cellpadding="2">
      <tr><th>名称</th><th>规格</th><th>颜色</th><th>长度</th><th>数量</th><th>单位</th><th>重量</th><th>单价</th><th>金额</th><th>备注</th></tr>
      <band query="lines">
        <group column="code">
          <tr><td colspan="10" bgcolor="#eeeeee">单号: <field column="code"/>　客户: <field column="customer"/>　电话: <field column="telephone"/>　地址: <field column="address"/>　日期: <field column="order_date"/></td></tr>
          <tr><td colspan="10">合计: <field column="money_sum" format="money"/>　优惠: <field column="money_cut" format="money"/>　已收: <field column="money_get" format="money"/>　应收: <field column="money_want" format="money"/>　备注: <field column="note"/></td></tr>
        </group>
        <tr>
          <td><field column="name"/></td>
          <td><field column="spec"/></td>
          <td><field column="color"/></td>
          <td align="right"><field column="length"/></td>
          <td align="right"><field column="count"/></td>
          <td><field column="unit"/></td>
          <td align="right"><field column="weight"/></td>
          <td align="right"><field column="price" format="money"/></td>
          <td align="right"><field column="money" format="money"/></td>
          <td><field column="item_note"/></td>
        </tr>
      </band>
    </table>
  </body>
</report>
');

CREATE TABLE IF NOT EXISTS `print` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `planner_form` int(11) DEFAULT NULL,
    `delivery_form` int(11) DEFAULT NULL,
    `work_tag` int(11) DEFAULT NULL,
    `work_form` int(11) DEFAULT NULL,
    `order_confirm_form` int(11) DEFAULT NULL,
    `money_check_form` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    -- one row per order: counts from several workstations meet in it
    UNIQUE KEY `uq_print_order` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

-- Captions of the columns of `order_item`, one column each at the same position; the first row counts.
CREATE TABLE IF NOT EXISTS `order_item_label` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` varchar(64) DEFAULT NULL,
    `name` varchar(64) DEFAULT NULL,
    `code` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `description` varchar(64) DEFAULT NULL,
    `quantity` varchar(64) DEFAULT NULL,
    `unit` varchar(64) DEFAULT NULL,
    `price` varchar(64) DEFAULT NULL,
    `money` varchar(64) DEFAULT NULL,
    `cost` varchar(64) DEFAULT NULL,
    `back` varchar(64) DEFAULT NULL,
    `back_reason` varchar(64) DEFAULT NULL,
    `order_code` varchar(20) DEFAULT NULL,
    `customer` varchar(20) DEFAULT NULL,
    `color` varchar(20) DEFAULT NULL,
    -- The order item list captions its last columns too; without these columns those captions are lost.
    `last_print_type` varchar(64) DEFAULT NULL,
    `print_count` varchar(64) DEFAULT NULL,
    PRIMARY KEY (`id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

INSERT IGNORE INTO `order_item_label` (`id`, `order_id`, `name`, `code`, `spec`, `description`, `quantity`, `unit`, `price`, `money`, `cost`, `back`, `back_reason`, `order_code`, `customer`, `color`, `last_print_type`, `print_count`) VALUES (1, 'OrderId', '产品名称', '产品编号', '规格尺寸', '加工描述', '数量', '单位', '单价', '金额', '成本', '返工', '返工原因', '订单号', '客户', '颜色', '最近打印', '打印次数');

-- One row per cut piece, copied from the cutting list before a label report runs: scratch data, shipped empty.
CREATE TABLE IF NOT EXISTS `out_item_label` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_item_id` int(11) NOT NULL,
    -- the text columns are wider than the cutting list's own so that a copied piece is never cut
    `name` varchar(64) DEFAULT NULL,
    `size` varchar(64) DEFAULT NULL,
    `area` double DEFAULT NULL,
    `count` int(20) DEFAULT NULL,
    `total` double DEFAULT NULL,
    -- holds the cutting plan, which runs past 32 characters
    `note` text,
    `color` varchar(64) DEFAULT NULL,
    `spec` varchar(64) DEFAULT NULL,
    `item_name` varchar(64) DEFAULT NULL,
    `stock_flag` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_out_item_label_order_item` (`order_item_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;

CREATE TABLE IF NOT EXISTS `print_times` (
    `id` int(11) NOT NULL AUTO_INCREMENT,
    `order_id` int(11) DEFAULT NULL,
    `print_name` varchar(64) DEFAULT NULL,
    `print_times` int(11) DEFAULT NULL,
    PRIMARY KEY (`id`),
    KEY `idx_print_times_order` (`order_id`)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_unicode_ci;
