/*
 * Builds NF-e XML text for tests from plain value structs and writes it to a file. ItemXML holds
 * one item's fields as ready-made text, and the Icms* helpers render the inner ICMS group that an
 * item carries. NotaXML holds the header, the items, the instalments and switches for the
 * protocol, the signature and a preamble. Xml() renders the item blocks and adds up the totals
 * with Decimal, then adds the cobr block and assembles the note, wrapping it in nfeProc if asked.
 * Grava() writes the result as UTF-8. NotaDeItens() fills a NotaXML with identical items.
 */
#pragma once
// Supplier NF-e files built in the tests: a note of Alimentos (20) to the
// company 10 with its items, taxes, totals, instalments and, when asked, the
// authorisation protocol (nfeProc), written to a file of a temporary folder.

#include "platform/db/Decimal.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

namespace kv::test {

// Every value is copied into the XML exactly as written, so numbers must use a dot and the digits
// wanted in the file. vBC and vICMS only feed the note's totals, and the item's own ICMS figures
// come from icms, so the two must be kept equal by hand.
struct ItemXML {
    QString cProd, cEAN, xProd, NCM;
    QString qCom, vProd;
    // The inner group of <ICMS>, e.g. IcmsTributado("50.00", "18.00", "9.00").
    QString icms;
    // A CST of 00, 49, 50 or 99 gives an IPITrib group with vBC = vProd, pIPI and vIPI. Any other
    // non-empty CST gives an IPINT group with only the CST. vIPI is added to the note's vIPI and
    // vNF whatever cstIPI holds.
    QString cstIPI;  // empty: no IPI group
    QString pIPI = QStringLiteral("0.00"), vIPI = QStringLiteral("0.00");
    // Used as vBC of both PIS and COFINS, whose values always stay 0.00.
    QString bcPisCofins = QStringLiteral("0.00");
    QString CFOP = QStringLiteral("5102");
    QString uCom = QStringLiteral("FD");
    QString vICMS = QStringLiteral("0.00"), vBC = QStringLiteral("0.00");
};

inline QString IcmsTributado(const QString &vBC, const QString &p, const QString &v)
{
    return QStringLiteral("<ICMS00><orig>0</orig><CST>00</CST><modBC>3</modBC><vBC>%1</vBC><pICMS>%2</pICMS>"
                          "<vICMS>%3</vICMS></ICMS00>")
        .arg(vBC, p, v);
}
// The code names the group tag as well as the CST: "40" gives
// <ICMS40><orig>0</orig><CST>40</CST></ICMS40>.
inline QString IcmsCST(const char *cst)
{
    return QStringLiteral("<ICMS%1><orig>0</orig><CST>%1</CST></ICMS%1>").arg(QLatin1String(cst));
}
// A base of substitution without its rate.
inline QString IcmsSTSemAliquota(const QString &vBCST)
{
    // All of the note's own ICMS figures and the ST rate and value are zero. Only vBCST is filled.
    return QStringLiteral("<ICMS10><orig>0</orig><CST>10</CST><modBC>3</modBC><vBC>0.00</vBC><pICMS>0.00</pICMS>"
                          "<vICMS>0.00</vICMS><modBCST>4</modBCST><vBCST>%1</vBCST><pICMSST>0.00</pICMSST>"
                          "<vICMSST>0.00</vICMSST></ICMS10>")
        .arg(vBCST);
}
inline QString IcmsSN101(const QString &pCred, const QString &vCred)
{
    // The group for CSOSN 101, with the credit rate and the credit value as given.
    return QStringLiteral("<ICMSSN101><orig>0</orig><CSOSN>101</CSOSN><pCredSN>%1</pCredSN>"
                          "<vCredICMSSN>%2</vCredICMSSN></ICMSSN101>")
        .arg(pCred, vCred);
}

struct NotaXML {
    int nNF = 4321;
    int serie = 1;
    QString emitente = QStringLiteral("12345678000195");
    QString emitenteNome = QStringLiteral("ALIMENTOS SA");
    int crt = 3;
    QString destinatario = QStringLiteral("11222333000181");
    QString destinatarioNome = QStringLiteral("MATRIZ");
    QString dhEmi = QStringLiteral("2026-06-15T10:30:00-03:00");
    // An empty value leaves the dhSaiEnt element out of ide altogether.
    QString dhSaiEnt = QStringLiteral("2026-06-16T08:00:00-03:00");  // empty: none
    // Items are numbered nItem 1, 2 … in vector order.
    std::vector<ItemXML> itens;
    // "2026-07-15|57.00" per instalment; none: no cobr.
    QStringList duplicatas;
    // When true, the note is wrapped in nfeProc with a protNFe that names the same key.
    bool protocolo = true;
    // Text put before the root (a document type declaration, say).
    QString preambulo;
    // A signature of the right form (its values are not a real signature:
    // the import does not check it, the schema only wants it there).
    bool assinatura = true;

    // The key is fixed and does not follow nNF, serie or emitente, so changing those fields leaves
    // the Id, the signature reference and the protocol key as they are.
    static QString chave() { return QStringLiteral("35260612345678000195550010000043211000043210"); }

    static QString assinaturaFicticia()
    {
        // The reference URI "#NFe" plus the key matches the Id attribute of infNFe.
        return QStringLiteral(
                   "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
                   "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/><SignatureMethod "
                   "Algorithm=\"http://www.w3.org/2000/09/xmldsig#rsa-sha1\"/><Reference URI=\"#NFe%1\"><Transforms>"
                   "<Transform Algorithm=\"http://www.w3.org/2000/09/xmldsig#enveloped-signature\"/><Transform "
                   "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></Transforms><DigestMethod "
                   "Algorithm=\"http://www.w3.org/2000/09/xmldsig#sha1\"/><DigestValue>AAAAAAAAAAAAAAAAAAAAAAAAAAA="
                   "</DigestValue></Reference></SignedInfo><SignatureValue>AAAA</SignatureValue><KeyInfo><X509Data>"
                   "<X509Certificate>AAAA</X509Certificate></X509Data></KeyInfo></Signature>")
            .arg(chave());
    }

    QString Xml() const
    {
        using kv::Decimal;
        Decimal vProd, vIPI, vBC, vICMS;
        QString dets;
        // Pre-incremented at each use, so the first item gets nItem 1.
        int n = 0;
        for (const ItemXML &i : itens) {
            vProd += Decimal::fromString(i.vProd);
            vIPI += Decimal::fromString(i.vIPI);
            vBC += Decimal::fromString(i.vBC);
            vICMS += Decimal::fromString(i.vICMS);
            QString ipi;
            // Taxed situations carry base, rate and value; the others none.
            const bool tributado = QStringList{"00", "49", "50", "99"}.contains(i.cstIPI);
            if (!i.cstIPI.isEmpty() && tributado)
                ipi = QStringLiteral("<IPI><cEnq>999</cEnq><IPITrib><CST>%1</CST><vBC>%2</vBC><pIPI>%3</pIPI>"
                                     "<vIPI>%4</vIPI></IPITrib></IPI>")
                          .arg(i.cstIPI, i.vProd, i.pIPI, i.vIPI);
            else if (!i.cstIPI.isEmpty())
                ipi = QStringLiteral("<IPI><cEnq>999</cEnq><IPINT><CST>%1</CST></IPINT></IPI>").arg(i.cstIPI);
            // Each multi-argument arg() fills the lowest remaining markers in order. ++n takes %1,
            // the eight texts take %2 to %9, and the last call takes %10 to %12. %7, %8 and %12
            // appear twice and each copy is replaced.
            dets += QStringLiteral("<det nItem=\"%1\"><prod><cProd>%2</cProd><cEAN>%3</cEAN><xProd>%4</xProd>"
                                   "<NCM>%5</NCM><CFOP>%6</CFOP><uCom>%7</uCom><qCom>%8</qCom><vUnCom>1.00</vUnCom>"
                                   "<vProd>%9</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>%7</uTrib><qTrib>%8</qTrib>"
                                   "<vUnTrib>1.00</vUnTrib><indTot>1</indTot></prod><imposto><ICMS>%10</ICMS>%11"
                                   "<PIS><PISAliq><CST>01</CST><vBC>%12</vBC><pPIS>1.65</pPIS><vPIS>0.00</vPIS>"
                                   "</PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST><vBC>%12</vBC>"
                                   "<pCOFINS>7.60</pCOFINS><vCOFINS>0.00</vCOFINS></COFINSAliq></COFINS></imposto>"
                                   "</det>")
                        .arg(++n)
                        .arg(i.cProd, i.cEAN.isEmpty() ? QStringLiteral("SEM GTIN") : i.cEAN, i.xProd, i.NCM,
                             i.CFOP, i.uCom, i.qCom, i.vProd)
                        .arg(i.icms, ipi, i.bcPisCofins);
        }
        // vNF is products plus IPI only, with freight, discounts and the other totals fixed at
        // 0.00. For NotaDeItens(3): 60.00 + 0.00 = 60.00.
        const Decimal vNF = vProd + vIPI;
        QString cobr;
        // With no instalments the cobr element is left out.
        if (!duplicatas.isEmpty()) {
            cobr = QStringLiteral("<cobr>");
            int k = 0;
            // Each entry is split at '|' into due date and value. nDup is padded to three digits,
            // so 1 gives "001". An entry without '|' gets an empty vDup.
            for (const QString &d : duplicatas)
                cobr += QStringLiteral("<dup><nDup>%1</nDup><dVenc>%2</dVenc><vDup>%3</vDup></dup>")
                            .arg(++k, 3, 10, QLatin1Char('0'))
                            .arg(d.section(QLatin1Char('|'), 0, 0), d.section(QLatin1Char('|'), 1, 1));
            cobr += QStringLiteral("</cobr>");
        }
        // Markers are filled in call order: key %1, series %2, number %3, %4–%7 (emission, exit
        // element, CNPJ, name), CRT %8, %9–%17, and the signature %18. %16 appears in both vNF and
        // vPag.
        const QString nfe =
            QStringLiteral(
                "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"NFe%1\">"
                "<ide><cUF>35</cUF><cNF>00004321</cNF><natOp>VENDA</natOp><mod>55</mod><serie>%2</serie>"
                "<nNF>%3</nNF><dhEmi>%4</dhEmi>%5<tpNF>1</tpNF><idDest>1</idDest><cMunFG>3550308</cMunFG>"
                "<tpImp>1</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>1</tpAmb><finNFe>1</finNFe><indFinal>0</indFinal>"
                "<indPres>0</indPres><procEmi>0</procEmi><verProc>1.0</verProc></ide>"
                "<emit><CNPJ>%6</CNPJ><xNome>%7</xNome><enderEmit><xLgr>RUA A</xLgr><nro>1</nro><xBairro>CENTRO"
                "</xBairro><cMun>3550308</cMun><xMun>SAO PAULO</xMun><UF>SP</UF><CEP>01001000</CEP></enderEmit>"
                "<IE>111111111111</IE><CRT>%8</CRT></emit>"
                "<dest><CNPJ>%9</CNPJ><xNome>%10</xNome><indIEDest>9</indIEDest></dest>%11"
                "<total><ICMSTot><vBC>%12</vBC><vICMS>%13</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
                "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet>"
                "<vProd>%14</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII>"
                "<vIPI>%15</vIPI><vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS>"
                "<vOutro>0.00</vOutro><vNF>%16</vNF></ICMSTot></total><transp><modFrete>9</modFrete></transp>%17"
                "<pag><detPag><tPag>15</tPag><vPag>%16</vPag></detPag></pag></infNFe>%18</NFe>")
                .arg(chave())
                .arg(serie)
                .arg(nNF)
                .arg(dhEmi, dhSaiEnt.isEmpty() ? QString() : QStringLiteral("<dhSaiEnt>%1</dhSaiEnt>").arg(dhSaiEnt),
                     emitente, emitenteNome)
                .arg(crt)
                .arg(destinatario, destinatarioNome, dets, vBC.toString(2), vICMS.toString(2), vProd.toString(2),
                     vIPI.toString(2), vNF.toString(2), cobr)
                .arg(assinatura ? assinaturaFicticia() : QString());
        QString corpo = nfe;
        if (protocolo)
            corpo = QStringLiteral("<nfeProc versao=\"4.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\">") + nfe
                    + QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>1</tpAmb><verAplic>SP_NFE_PL009_V4"
                                     "</verAplic><chNFe>%1</chNFe><dhRecbto>2026-06-15T10:35:07-03:00</dhRecbto>"
                                     "<nProt>135260000012345</nProt><digVal>q1w2e3r4t5y6u7i8o9p0a1s2d3E=</digVal>"
                                     "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt>"
                                     "</protNFe></nfeProc>")
                          .arg(chave());
        // The preamble sits between the XML declaration and the root element, whichever root is
        // used.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + preambulo + corpo;
    }

    // Written into the folder; the file's path.
    QString Grava(const QTemporaryDir &pasta, const QString &nome = QStringLiteral("nota.xml")) const
    {
        const QString caminho = pasta.filePath(nome);
        QFile f(caminho);
        // If the file cannot be opened, nothing is written, yet the path is still returned.
        if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            f.write(Xml().toUtf8());
        return caminho;
    }
};

// A note of `itens` items "C-1", "C-2" ... of 2 units for 20.00 each at
// 18 % of ICMS, with one instalment: the benchmarks' notes.
inline NotaXML NotaDeItens(int itens)
{
    // Each item has vBC 20.00 and vICMS 3.60, which is 18 % of 20.00. It also has no EAN, so the
    // file says SEM GTIN, and no IPI group. For 5 items the totals are vProd 100.00, vICMS 18.00
    // and vNF 100.00. The single 100.00 instalment equals vNF only when itens is 5.
    NotaXML n;
    for (int i = 1; i <= itens; ++i) {
        ItemXML item;
        item.cProd = QStringLiteral("C-%1").arg(i);
        item.xProd = QStringLiteral("PRODUTO %1").arg(i);
        item.NCM = QStringLiteral("10063021");
        item.qCom = QStringLiteral("2.0000");
        item.vProd = QStringLiteral("20.00");
        item.vBC = item.vProd;
        item.vICMS = QStringLiteral("3.60");
        item.icms = IcmsTributado(item.vBC, QStringLiteral("18.00"), item.vICMS);
        n.itens.push_back(item);
    }
    n.duplicatas = {QStringLiteral("2026-07-15|100.00")};
    return n;
}

} // namespace kv::test
