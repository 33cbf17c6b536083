<?xml version="1.0" encoding="UTF-8"?>
<!--
  The monthly statements export written as an XSLT 1.0 stylesheet: what a user
  without sbrep would run with xsltproc. It writes the same document, byte for
  byte, as `sbrep export` for a well-formed filing (73 balance sheet records with
  their nine headings, 16 income statement and 6 supplement records, the same
  envelope, escaping and final CR LF), so the benchmark can check it with cmp.

  Parameters, given with xsltproc's stringparam option:
    name            the preparing entity's name
    code            the enterprise's code    } these two only name the output
    period          the tax period, YYYY-MM  } file, which is xsltproc's -o
    namespace-base  scheme and host of the data-interface namespaces

  Unlike sbrep it checks nothing: a filing with more rows than the statements
  hold is cut to size, and it reads every byte of any source it is given.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="text" encoding="UTF-8"/>
  <xsl:strip-space elements="*"/>

  <xsl:param name="name" select="''"/>
  <xsl:param name="code" select="''"/>
  <xsl:param name="period" select="''"/>
  <xsl:param name="namespace-base" select="'http://schemas.accounting.org.cn'"/>

  <xsl:variable name="gssm" select="concat($namespace-base, '/2004/datainterface/gssm')"/>
  <xsl:variable name="user" select="concat($namespace-base, '/2004/datainterface/user')"/>

  <!-- The header values of each record, escaped once. -->
  <xsl:variable name="entity">
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$name"/></xsl:call-template>
  </xsl:variable>

  <xsl:template match="/">
    <xsl:apply-templates select="DZSBB"/>
  </xsl:template>

  <!-- Any other document element: no output, like sbrep's refusal. -->
  <xsl:template match="/*"/>

  <xsl:template match="/DZSBB">
    <xsl:variable name="income" select="SB_SYB[1]"/>
    <xsl:variable name="balance" select="SB_ZCFZB[1]"/>
    <xsl:text>&lt;?xml version='1.0' encoding='UTF-8' ?&gt;&lt;月度财务报表 xmlns:gssm='</xsl:text>
    <xsl:value-of select="$gssm"/>
    <xsl:text>' xmlns:user='</xsl:text>
    <xsl:value-of select="$user"/>
    <xsl:text>' xmlns='</xsl:text>
    <xsl:value-of select="$gssm"/>
    <xsl:text>' xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='</xsl:text>
    <xsl:value-of select="$gssm"/>
    <xsl:text> gssm.xsd' gssm:locID='t902'&gt;</xsl:text>

    <!-- Every record repeats the statement's header: composed once. -->
    <xsl:variable name="balance-prefix">
      <xsl:text>&lt;资产负债表 gssm:locID='t007'&gt;&lt;报表编号 gssm:locID='058'&gt;资产负债表&lt;/报表编号&gt;</xsl:text>
      <xsl:call-template name="header">
        <xsl:with-param name="date" select="$balance/SB_ZCFZB_BTXX[1]/node()[2]"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:call-template name="balance-rows">
      <xsl:with-param name="items" select="$balance/SB_ZCFZB_MXXX[1]/node()"/>
      <xsl:with-param name="prefix" select="string($balance-prefix)"/>
    </xsl:call-template>

    <xsl:variable name="income-header">
      <xsl:call-template name="header">
        <xsl:with-param name="date" select="$income/SB_SYB_BTXX[1]/node()[2]"/>
      </xsl:call-template>
    </xsl:variable>
    <xsl:variable name="income-prefix">
      <xsl:text>&lt;利润表 gssm:locID='t008'&gt;&lt;报表编号 gssm:locID='058'&gt;利润表&lt;/报表编号&gt;</xsl:text>
      <xsl:value-of select="$income-header"/>
    </xsl:variable>
    <xsl:variable name="supplement-prefix">
      <xsl:text>&lt;利润表补充资料 gssm:locID='t101'&gt;&lt;报表编号 gssm:locID='058'&gt;利润表补充资料&lt;/报表编号&gt;</xsl:text>
      <xsl:value-of select="$income-header"/>
    </xsl:variable>
    <xsl:call-template name="income-rows">
      <xsl:with-param name="rows" select="$income/SB_SYB_MXXX[1]/node()"/>
      <xsl:with-param name="supplement" select="$income/SB_SYB_BCZL[1]/node()"/>
      <xsl:with-param name="income-prefix" select="string($income-prefix)"/>
      <xsl:with-param name="supplement-prefix" select="string($supplement-prefix)"/>
    </xsl:call-template>
    <xsl:text>&lt;/月度财务报表 &gt;&#13;&#10;</xsl:text>
  </xsl:template>

  <!-- The header elements of a record, up to the start tag of its item. -->
  <xsl:template name="header">
    <xsl:param name="date"/>
    <xsl:text>&lt;编制单位 locID='059'&gt;</xsl:text>
    <xsl:value-of select="$entity"/>
    <xsl:text>&lt;/编制单位&gt;&lt;报告日 gssm:locID='060'&gt;</xsl:text>
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$date"/></xsl:call-template>
    <xsl:text>&lt;/报告日&gt;&lt;货币单位 gssm:locID='061'&gt;元&lt;/货币单位&gt;&lt;项目 gssm:locID='062'&gt;</xsl:text>
  </xsl:template>

  <!-- Rows 1 to 64, each heading in front of the row it opens. -->
  <xsl:template name="balance-rows">
    <xsl:param name="items"/>
    <xsl:param name="prefix"/>
    <xsl:param name="row" select="1"/>
    <xsl:variable name="heading">
      <xsl:choose>
        <xsl:when test="$row = 1">流动资产:</xsl:when>
        <xsl:when test="$row = 15">长期投资：</xsl:when>
        <xsl:when test="$row = 18">固定资产:</xsl:when>
        <xsl:when test="$row = 27">无形资产及其它财产:</xsl:when>
        <xsl:when test="$row = 31">递延税款:</xsl:when>
        <xsl:when test="$row = 33">流动负债:</xsl:when>
        <xsl:when test="$row = 48">长期负债:</xsl:when>
        <xsl:when test="$row = 54">递延税款：</xsl:when>
        <xsl:when test="$row = 56">所有者权益(或股东权益):</xsl:when>
      </xsl:choose>
    </xsl:variable>
    <xsl:if test="string($heading)">
      <xsl:value-of select="$prefix"/>
      <xsl:value-of select="$heading"/>
      <xsl:text>&lt;/项目&gt;&lt;行次 gssm:locID='063'/&gt;&lt;年初数 gssm:locID='064'/&gt;</xsl:text>
      <xsl:text>&lt;期末数 gssm:locID='065'/&gt;&lt;/资产负债表&gt;</xsl:text>
    </xsl:if>
    <xsl:variable name="cells" select="$items[$row]/node()"/>
    <xsl:value-of select="$prefix"/>
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[2]"/></xsl:call-template>
    <xsl:text>&lt;/项目&gt;&lt;行次 gssm:locID='063'&gt;</xsl:text>
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[1]"/></xsl:call-template>
    <xsl:text>&lt;/行次 &gt;&lt;年初数 gssm:locID='064'&gt;</xsl:text>
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[3]"/></xsl:call-template>
    <xsl:text>&lt;/年初数&gt;&lt;期末数 gssm:locID='065'&gt;</xsl:text>
    <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[4]"/></xsl:call-template>
    <xsl:text>&lt;/期末数&gt;&lt;/资产负债表&gt;</xsl:text>
    <xsl:if test="$row &lt; 64">
      <xsl:call-template name="balance-rows">
        <xsl:with-param name="items" select="$items"/>
        <xsl:with-param name="prefix" select="$prefix"/>
        <xsl:with-param name="row" select="$row + 1"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- Positions 1 to 22: the income statement rows, then the supplement rows;
       positions 1 to 16 are income statement records, 17 to 22 supplement records. -->
  <xsl:template name="income-rows">
    <xsl:param name="rows"/>
    <xsl:param name="supplement"/>
    <xsl:param name="income-prefix"/>
    <xsl:param name="supplement-prefix"/>
    <xsl:param name="position" select="1"/>
    <xsl:variable name="row-count" select="count($rows)"/>
    <xsl:variable name="cells"
        select="$rows[$position]/node() | $supplement[$position - $row-count]/node()"/>
    <xsl:choose>
      <xsl:when test="$position &lt;= 16">
        <xsl:value-of select="$income-prefix"/>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[2]"/></xsl:call-template>
        <xsl:text>&lt;/项目&gt;&lt;行次 gssm:locID='063'&gt;</xsl:text>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[1]"/></xsl:call-template>
        <xsl:text>&lt;/行次 &gt;&lt;年初数 gssm:locID='066'&gt;</xsl:text>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[3]"/></xsl:call-template>
        <xsl:text>&lt;/年初数&gt;&lt;期末数 gssm:locID='067'&gt;</xsl:text>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[4]"/></xsl:call-template>
        <xsl:text>&lt;/期末数&gt;&lt;/利润表&gt;</xsl:text>
      </xsl:when>
      <xsl:otherwise>
        <xsl:value-of select="$supplement-prefix"/>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[2]"/></xsl:call-template>
        <xsl:text>&lt;/项目&gt;&lt;年初数 gssm:locID='066'&gt;</xsl:text>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[3]"/></xsl:call-template>
        <xsl:text>&lt;/年初数&gt;&lt;期末数 gssm:locID='076'&gt;</xsl:text>
        <xsl:call-template name="escape"><xsl:with-param name="text" select="$cells[4]"/></xsl:call-template>
        <xsl:text>&lt;/期末数&gt;&lt;/利润表补充资料&gt;</xsl:text>
      </xsl:otherwise>
    </xsl:choose>
    <xsl:if test="$position &lt; 22">
      <xsl:call-template name="income-rows">
        <xsl:with-param name="rows" select="$rows"/>
        <xsl:with-param name="supplement" select="$supplement"/>
        <xsl:with-param name="income-prefix" select="$income-prefix"/>
        <xsl:with-param name="supplement-prefix" select="$supplement-prefix"/>
        <xsl:with-param name="position" select="$position + 1"/>
      </xsl:call-template>
    </xsl:if>
  </xsl:template>

  <!-- Character data: ampersand, less-than and greater-than as entities. Most
       values hold none of them and are written as they are. -->
  <xsl:template name="escape">
    <xsl:param name="text"/>
    <xsl:variable name="s" select="string($text)"/>
    <xsl:choose>
      <xsl:when test="not(contains($s, '&amp;') or contains($s, '&lt;') or contains($s, '&gt;'))">
        <xsl:value-of select="$s"/>
      </xsl:when>
      <xsl:when test="contains($s, '&amp;')">
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-before($s, '&amp;')"/>
        </xsl:call-template>
        <xsl:text>&amp;amp;</xsl:text>
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-after($s, '&amp;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:when test="contains($s, '&lt;')">
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-before($s, '&lt;')"/>
        </xsl:call-template>
        <xsl:text>&amp;lt;</xsl:text>
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-after($s, '&lt;')"/>
        </xsl:call-template>
      </xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-before($s, '&gt;')"/>
        </xsl:call-template>
        <xsl:text>&amp;gt;</xsl:text>
        <xsl:call-template name="escape">
          <xsl:with-param name="text" select="substring-after($s, '&gt;')"/>
        </xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>
</xsl:stylesheet>
