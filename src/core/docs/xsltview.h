#pragma once
// XML documents shown the way a browser would show them: through the XSL stylesheet the file names
// in its xml-stylesheet processing instruction, transformed with libxslt into HTML.
//
// Nothing here touches the network or writes files: parsing uses XML_PARSE_NONET (DTDs only from
// local files, libxml2's entity-expansion limits kept) and the stylesheet runs under security
// preferences that forbid file writes, folder creation and network reads and writes.

#include <QString>

// The href of the first xml-stylesheet processing instruction whose type is an XSL type
// ("text/xsl", "application/xslt+xml", "text/xml", "application/xml"), as written in the file;
// empty when there is none or the file cannot be parsed.
QString XmlStylesheetHref(const QString& xmlPath);

// The local stylesheet to show the XML with, or empty when there is none. Tried in this order:
// the processing instruction's href resolved against the XML's folder; a file of that name next to
// the XML; the same name under "util/style/" of the sequence folder (the nearest folder upwards,
// the XML's own included, holding "index.xml"). An eCTD backbone (root element "ectd") without a
// usable instruction falls back to "util/style/ectd-2-0.xsl" of its sequence folder, and an unpacked
// product-information package ("Pim.xml") to "util/style/eu-pim-2-6.xsl" beside it.
QString FindDisplayStylesheet(const QString& xmlPath);

// Transforms the XML with FindDisplayStylesheet()'s stylesheet and returns the HTML (an empty
// string when nothing was produced). When no stylesheet is found the result is empty and *error
// stays empty: the caller shows the source. A parse or transformation failure also gives an empty
// result, with a message for the user in *error.
QString TransformXmlForDisplay(const QString& xmlPath, QString* error);

// The same with an explicit stylesheet (tests and callers that already chose one).
QString TransformXmlWithStylesheet(const QString& xmlPath, const QString& xslPath, QString* error);
