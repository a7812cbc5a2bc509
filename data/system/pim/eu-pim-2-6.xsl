<?xml version="1.0" encoding="UTF-8"?>
<!--
  Shows an EU product-information package ("Pim.xml") as a readable page: the package title, one
  heading per section, each document as a link to its file, and the remaining values as labelled
  rows. Elements are matched by their local name, so the page does not depend on namespace
  prefixes or on the exact version of the exchange format. Nothing is loaded besides the package.
-->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes"/>

  <xsl:variable name="lower" select="'abcdefghijklmnopqrstuvwxyz'"/>
  <xsl:variable name="upper" select="'ABCDEFGHIJKLMNOPQRSTUVWXYZ'"/>
  <!-- Local names that carry an element's title, most specific first. -->
  <xsl:variable name="titleNames" select="'|title|document-title|product-name|invented-name|name|'"/>
  <!-- Local names whose text is the address of a file. -->
  <xsl:variable name="fileNames" select="'|href|file|file-name|filename|location|url|'"/>

  <xsl:template match="/">
    <xsl:variable name="root" select="*[1]"/>
    <xsl:variable name="heading">
      <xsl:call-template name="label">
        <xsl:with-param name="node" select="$root"/>
        <xsl:with-param name="fallback" select="'Product information'"/>
      </xsl:call-template>
    </xsl:variable>
    <html>
      <head>
        <meta http-equiv="Content-Type" content="text/html; charset=UTF-8"/>
        <title><xsl:value-of select="$heading"/></title>
        <style type="text/css">
          body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #1f2933; margin: 12px 18px; }
          h1 { font-size: 16pt; color: #1d4e89; margin-bottom: 2px; }
          h2 { font-size: 13pt; color: #1d4e89; border-bottom: 1px solid #c9d6e3; margin-top: 18px; }
          h3, h4, h5, h6 { font-size: 11pt; color: #33475b; margin-top: 12px; margin-bottom: 4px; }
          p.meta { color: #52606d; margin-top: 0px; }
          table.values { border-collapse: collapse; margin: 4px 0px; }
          table.values td { padding: 2px 8px; border: 1px solid #e1e7ee; vertical-align: top; }
          td.name { color: #52606d; background-color: #f4f6f9; }
          ul.documents { margin-top: 4px; }
          span.lang { color: #52606d; }
        </style>
      </head>
      <body>
        <h1><xsl:value-of select="$heading"/></h1>
        <xsl:call-template name="meta">
          <xsl:with-param name="node" select="$root"/>
        </xsl:call-template>
        <xsl:call-template name="content">
          <xsl:with-param name="node" select="$root"/>
          <xsl:with-param name="level" select="2"/>
        </xsl:call-template>
      </body>
    </html>
  </xsl:template>

  <!-- The parts of an element: its plain values, its documents, then its sections. -->
  <xsl:template name="content">
    <xsl:param name="node"/>
    <xsl:param name="level"/>
    <xsl:variable name="values" select="$node/*[not(*) and not(@*[local-name() = 'href'])
        and not(contains($titleNames, concat('|', local-name(), '|')))
        and not(contains($fileNames, concat('|', local-name(), '|')))
        and normalize-space(.) != '']"/>
    <xsl:if test="$values">
      <table class="values">
        <xsl:for-each select="$values">
          <tr>
            <td class="name"><xsl:call-template name="humanise"><xsl:with-param name="text" select="local-name()"/></xsl:call-template></td>
            <td><xsl:value-of select="normalize-space(.)"/><xsl:call-template name="language"/></td>
          </tr>
        </xsl:for-each>
      </table>
    </xsl:if>
    <xsl:variable name="documents" select="$node/*[@*[local-name() = 'href'] or
        *[not(*) and contains($fileNames, concat('|', local-name(), '|')) and normalize-space(.) != '']]"/>
    <xsl:if test="$documents">
      <ul class="documents">
        <xsl:for-each select="$documents">
          <li><xsl:call-template name="document"/></li>
        </xsl:for-each>
      </ul>
    </xsl:if>
    <xsl:for-each select="$node/*[* and not(@*[local-name() = 'href'])
        and not(*[not(*) and contains($fileNames, concat('|', local-name(), '|')) and normalize-space(.) != ''])]">
      <xsl:call-template name="section">
        <xsl:with-param name="level" select="$level"/>
      </xsl:call-template>
    </xsl:for-each>
  </xsl:template>

  <xsl:template name="section">
    <xsl:param name="level"/>
    <xsl:variable name="tag">
      <xsl:choose>
        <xsl:when test="$level &gt; 6">h6</xsl:when>
        <xsl:otherwise><xsl:value-of select="concat('h', $level)"/></xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <xsl:element name="{$tag}">
      <xsl:call-template name="label">
        <xsl:with-param name="node" select="."/>
        <xsl:with-param name="fallback" select="''"/>
      </xsl:call-template>
      <xsl:call-template name="language"/>
    </xsl:element>
    <xsl:call-template name="meta">
      <xsl:with-param name="node" select="."/>
    </xsl:call-template>
    <xsl:call-template name="content">
      <xsl:with-param name="node" select="."/>
      <xsl:with-param name="level" select="$level + 1"/>
    </xsl:call-template>
  </xsl:template>

  <!-- A document: its title as a link to its file, then what else it says about itself. -->
  <xsl:template name="document">
    <xsl:variable name="href">
      <xsl:choose>
        <xsl:when test="@*[local-name() = 'href']"><xsl:value-of select="normalize-space(@*[local-name() = 'href'][1])"/></xsl:when>
        <xsl:otherwise>
          <xsl:value-of select="normalize-space(*[not(*) and contains($fileNames, concat('|', local-name(), '|'))
              and normalize-space(.) != ''][1])"/>
        </xsl:otherwise>
      </xsl:choose>
    </xsl:variable>
    <a href="{$href}">
      <xsl:call-template name="label">
        <xsl:with-param name="node" select="."/>
        <xsl:with-param name="fallback" select="$href"/>
      </xsl:call-template>
    </a>
    <xsl:call-template name="language"/>
    <xsl:variable name="details" select="*[not(*) and normalize-space(.) != ''
        and not(contains($titleNames, concat('|', local-name(), '|')))
        and not(contains($fileNames, concat('|', local-name(), '|')))]"/>
    <xsl:if test="$details">
      <xsl:text> &#8212; </xsl:text>
      <xsl:for-each select="$details">
        <xsl:if test="position() &gt; 1">, </xsl:if>
        <xsl:value-of select="normalize-space(.)"/>
      </xsl:for-each>
    </xsl:if>
  </xsl:template>

  <!-- The title an element gives itself, else its humanised name, else the fallback. -->
  <xsl:template name="label">
    <xsl:param name="node"/>
    <xsl:param name="fallback"/>
    <xsl:variable name="titled" select="$node/*[not(*) and contains($titleNames, concat('|', local-name(), '|'))
        and normalize-space(.) != '']"/>
    <xsl:choose>
      <xsl:when test="$node/*[local-name() = 'title' and not(*) and normalize-space(.) != '']">
        <xsl:value-of select="normalize-space($node/*[local-name() = 'title' and not(*) and normalize-space(.) != ''][1])"/>
      </xsl:when>
      <xsl:when test="$titled"><xsl:value-of select="normalize-space($titled[1])"/></xsl:when>
      <xsl:when test="normalize-space($node/@title) != ''"><xsl:value-of select="normalize-space($node/@title)"/></xsl:when>
      <xsl:when test="normalize-space($node/@name) != ''"><xsl:value-of select="normalize-space($node/@name)"/></xsl:when>
      <xsl:when test="$fallback != ''"><xsl:value-of select="$fallback"/></xsl:when>
      <xsl:otherwise>
        <xsl:call-template name="humanise"><xsl:with-param name="text" select="local-name($node)"/></xsl:call-template>
      </xsl:otherwise>
    </xsl:choose>
  </xsl:template>

  <!-- The element's own attributes other than its title, language and links, as one line. -->
  <xsl:template name="meta">
    <xsl:param name="node"/>
    <xsl:variable name="attributes" select="$node/@*[local-name() != 'title' and local-name() != 'name'
        and local-name() != 'href' and local-name() != 'lang' and local-name() != 'schemaLocation'
        and not(local-name() = 'type' and namespace-uri() = 'http://www.w3.org/1999/xlink')
        and normalize-space(.) != '']"/>
    <xsl:if test="$attributes">
      <p class="meta">
        <xsl:for-each select="$attributes">
          <xsl:if test="position() &gt; 1"><xsl:text> &#183; </xsl:text></xsl:if>
          <xsl:call-template name="humanise"><xsl:with-param name="text" select="local-name()"/></xsl:call-template>
          <xsl:text>: </xsl:text>
          <xsl:value-of select="normalize-space(.)"/>
        </xsl:for-each>
      </p>
    </xsl:if>
  </xsl:template>

  <!-- " (fr)" after anything written in a language of its own. -->
  <xsl:template name="language">
    <xsl:if test="normalize-space(@xml:lang) != ''">
      <span class="lang"><xsl:value-of select="concat(' (', normalize-space(@xml:lang), ')')"/></span>
    </xsl:if>
  </xsl:template>

  <!-- "product-information" becomes "Product information". -->
  <xsl:template name="humanise">
    <xsl:param name="text"/>
    <xsl:value-of select="concat(translate(substring($text, 1, 1), $lower, $upper),
        translate(substring($text, 2), '-_.', '   '))"/>
  </xsl:template>
</xsl:stylesheet>
