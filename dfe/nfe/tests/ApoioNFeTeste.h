#pragma once
// Shared by the NF-e writer tests: the fixture invoices, validation against
// the official schemas, and golden files.
//
// Golden files live in tests/fixtures/. Running a test with KV_GRAVAR_GOLDEN=1
// rewrites them from the current output (review the diff before committing).

#include "dfe/core/DecimalFixo.h"
#include "dfe/core/FusoHorarioDFe.h"
#include "dfe/core/tests/GoldenTeste.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeXmlWriter.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

namespace nfeteste {

inline kv::DecimalFixo d(const char *texto)
{
    return kv::DecimalFixo::deTexto(QString::fromLatin1(texto)).value();
}

inline QString pastaSchemas()
{
    return kv::test::pastaSchemas(QStringLiteral("nfe/PL_010_V1.30"));
}

// Every message the official schema gives for the text (empty when valid).
inline QStringList errosDeSchema(const QString &xml, const QString &arquivoXsd = QStringLiteral("nfe_v4.00.xsd"))
{
    return kv::test::errosDeSchema(xml, pastaSchemas() + QLatin1Char('/') + arquivoXsd);
}

inline QString caminhoGolden(const QString &nome)
{
    return kv::test::sourceDir() + QStringLiteral("/dfe/nfe/tests/fixtures/") + nome;
}

// Compares the text with the golden file byte for byte.
inline void conferirGolden(const QString &nome, const QString &xml)
{
    kv::test::conferirArquivoGolden(caminhoGolden(nome), xml);
}

// A fixed offset, so the golden files do not follow the machine's zone.
inline void fixarFusoHorario()
{
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::Manual, QStringLiteral("-03:00"));
}

// An issuer in São Paulo selling to a company in Campinas, layout 4.00,
// production, no items yet.
inline void preencherBase(TNFe &n, int modelo = 55, double versao = 4.00)
{
    n.infNFe.versao = versao;
    TIde &ide = n.ide;
    ide.cUF = 35;
    ide.cNF = 12345678;
    ide.natOp = QStringLiteral("VENDA DE MERCADORIA");
    ide.mod = modelo;
    ide.serie = 1;
    ide.nNF = 1234;
    ide.dhEmi = QDateTime(QDate(2024, 3, 15), QTime(10, 20, 30));
    if (modelo == 55)
        ide.dhSaiEnt = QDateTime(QDate(2024, 3, 15), QTime(11, 0, 0));
    ide.tpNF = tnfSaida;
    ide.idDest = doInterna;
    ide.cMunFG = 3550308;
    ide.tpImp = modelo == 65 ? tiNFCe : tiRetrato;
    ide.tpEmis = teNormal;
    ide.tpAmb = taProducao;
    ide.finNFe = fnNormal;
    ide.indFinal = modelo == 65 ? cfConsumidorFinal : cfNao;
    ide.indPres = pcPresencial;
    ide.procEmi = pe0;
    ide.verProc = QStringLiteral("Kelvora 1.0");

    TEmit &e = n.emit_;
    e.CNPJCPF = QStringLiteral("11222333000181");
    e.xNome = QStringLiteral("KELVORA DISTRIBUIDORA LTDA");
    e.xFant = QStringLiteral("KELVORA");
    e.enderEmit.xLgr = QStringLiteral("AVENIDA PAULISTA");
    e.enderEmit.nro = QStringLiteral("1000");
    e.enderEmit.xBairro = QStringLiteral("BELA VISTA");
    e.enderEmit.cMun = 3550308;
    e.enderEmit.xMun = QStringLiteral("SAO PAULO");
    e.enderEmit.UF = QStringLiteral("SP");
    e.enderEmit.CEP = 1310100;
    e.enderEmit.fone = QStringLiteral("(11) 3333-4444");
    e.IE = QStringLiteral("110042490114");
    e.CRT = crtRegimeNormal;

    if (modelo == 55) {
        TDest &dest = n.dest;
        dest.CNPJCPF = QStringLiteral("11444777000161");
        dest.xNome = QStringLiteral("Comércio de Peças São João Ltda");
        dest.enderDest.xLgr = QStringLiteral("RUA DAS FLORES");
        dest.enderDest.nro = QStringLiteral("25");
        dest.enderDest.xBairro = QStringLiteral("CENTRO");
        dest.enderDest.cMun = 3509502;
        dest.enderDest.xMun = QStringLiteral("CAMPINAS");
        dest.enderDest.UF = QStringLiteral("SP");
        dest.enderDest.CEP = 13010000;
        dest.indIEDest = ie1;
        dest.IE = QStringLiteral("244.091.523.113");
    }
    n.transp.modFrete = mfSemFrete;
}

// A goods item of `quantidade` units at `unitario` under ICMS 00 (18%) and
// PIS/COFINS 01; totals are left to the caller.
inline TDetCollectionItem &novoItem(TNFe &n, const QString &codigo, const char *quantidade, double unitario,
                                    const char *total)
{
    TDetCollectionItem &item = *n.det.Add();
    TProd &p = item.prod;
    p.nItem = n.det.Count();
    p.cProd = codigo;
    p.cEAN = QStringLiteral("SEM GTIN");
    p.xProd = QStringLiteral("Produto ") + codigo;
    p.NCM = QStringLiteral("84713012");
    p.SetCFOP(QStringLiteral("5102"));
    p.uCom = QStringLiteral("UN");
    p.qCom = d(quantidade);
    p.vUnCom = unitario;
    p.vProd = d(total);
    p.cEANTrib = QStringLiteral("SEM GTIN");
    p.uTrib = QStringLiteral("UN");
    p.qTrib = d(quantidade);
    p.vUnTrib = unitario;
    p.indTot = itSomaTotalNFe;

    TICMS &icms = item.imposto.ICMS;
    icms.orig = oe0;
    icms.CST = cst00;
    icms.modBC = dbiValorOperacao;
    icms.vBC = d(total);
    icms.pICMS = d("18");
    icms.vICMS = kv::DecimalFixo::deBruto(d(total).bruto() * 18 / 100);

    TPIS &pis = item.imposto.PIS;
    pis.CST = pis01;
    pis.vBC = d(total);
    pis.pPIS = d("1.65");
    pis.vPIS = kv::DecimalFixo::deBruto(d(total).bruto() * 165 / 10000);
    TCOFINS &cofins = item.imposto.COFINS;
    cofins.CST = cof01;
    cofins.vBC = d(total);
    cofins.pCOFINS = d("7.6");
    cofins.vCOFINS = kv::DecimalFixo::deBruto(d(total).bruto() * 76 / 1000);
    return item;
}

// A value as the writer writes it: two decimals, half away from zero.
inline kv::DecimalFixo comoEscrito(kv::DecimalFixo v)
{
    return kv::DecimalFixo::deTexto(v.paraTexto(2)).value();
}

// The totals of the items as the writer writes them (the model computes
// nothing): ICMSTot from the goods, ISSQNtot from the service items, each
// value rounded as written before it is added, and vNF by the authority's
// formula. The service date and regime of ISSQNtot are the caller's.
inline void somarTotais(TNFe &n)
{
    TICMSTot &t = n.total.ICMSTot;
    t = TICMSTot();
    TISSQNtot &s = n.total.ISSQNtot;
    s.vServ = s.vBC = s.vISS = s.vPIS = s.vCOFINS = kv::DecimalFixo();
    for (const TDetCollectionItem &item : n.det) {
        const TImposto &i = item.imposto;
        const TProd &p = item.prod;
        auto r = comoEscrito;
        const bool servico = i.ISSQN.cSitTrib != ISSQNcSitTribVazio ||
                             (n.infNFe.versao > 3.00 && !i.ISSQN.cListServ.isEmpty());
        if (servico) {
            s.vServ += r(p.vProd);
            s.vBC += r(i.ISSQN.vBC);
            s.vISS += r(i.ISSQN.vISSQN);
            s.vPIS += r(i.PIS.vPIS);
            s.vCOFINS += r(i.COFINS.vCOFINS);
        } else {
            t.vBC += r(i.ICMS.vBC);
            t.vICMS += r(i.ICMS.vICMS);
            t.vICMSDeson += r(i.ICMS.vICMSDeson);
            t.vFCP += r(i.ICMS.vFCP);
            t.vBCST += r(i.ICMS.vBCST);
            t.vST += r(i.ICMS.vICMSST);
            t.vFCPST += r(i.ICMS.vFCPST);
            t.vFCPSTRet += r(i.ICMS.vFCPSTRet);
            if (p.indTot == itSomaTotalNFe)
                t.vProd += r(p.vProd);
            t.vPIS += r(i.PIS.vPIS);
            t.vCOFINS += r(i.COFINS.vCOFINS);
        }
        t.vFrete += r(p.vFrete);
        t.vSeg += r(p.vSeg);
        t.vDesc += r(p.vDesc);
        t.vOutro += r(p.vOutro);
        t.vII += r(i.II.vII);
        t.vIPI += r(i.IPI.vIPI);
        t.vIPIDevol += r(item.vIPIDevol);
        t.vFCPUFDest += r(i.ICMSUFDest.vFCPUFDest);
        t.vICMSUFDest += r(i.ICMSUFDest.vICMSUFDest);
        t.vICMSUFRemet += r(i.ICMSUFDest.vICMSUFRemet);
    }
    // A relief is taken off the invoice only where the item says so.
    kv::DecimalFixo desoneracao;
    for (const TDetCollectionItem &item : n.det) {
        if (item.imposto.ICMS.indDeduzDeson == indExSim)
            desoneracao += comoEscrito(item.imposto.ICMS.vICMSDeson);
    }
    t.vNF = t.vProd - t.vDesc - desoneracao + t.vST + t.vFCPST + t.vFrete + t.vSeg + t.vOutro + t.vII + t.vIPI +
            t.vIPIDevol + s.vServ;
}

inline TpagCollectionItem &novoPagamento(TNFe &n, TdfFormaPagamento forma, const char *valor)
{
    TpagCollectionItem &p = *n.pag.New();
    p.tPag = forma;
    p.vPag = d(valor);
    return p;
}

// The first element of that name in the text, with everything inside it;
// empty when there is none.
inline QString elemento(const QString &xml, const QString &tag)
{
    const QString abre = QLatin1Char('<') + tag;
    const QString fecha = QStringLiteral("</") + tag + QLatin1Char('>');
    auto abertura = [&](qsizetype de) {
        for (qsizetype i = xml.indexOf(abre, de); i >= 0; i = xml.indexOf(abre, i + 1)) {
            const qsizetype depois = i + abre.size();
            const QChar seguinte = depois < xml.size() ? xml.at(depois) : QChar();
            if (seguinte == QLatin1Char('>') || seguinte == QLatin1Char(' '))
                return i;
        }
        return qsizetype(-1);
    };
    const qsizetype inicio = abertura(0);
    if (inicio < 0)
        return QString();
    int nivel = 1;
    qsizetype cursor = inicio + 1;
    while (nivel > 0) {
        const qsizetype proximaAbertura = abertura(cursor);
        const qsizetype proximoFim = xml.indexOf(fecha, cursor);
        if (proximoFim < 0)
            return QString();
        if (proximaAbertura >= 0 && proximaAbertura < proximoFim) {
            ++nivel;
            cursor = proximaAbertura + 1;
        } else {
            --nivel;
            cursor = proximoFim + fecha.size();
        }
    }
    return xml.mid(inicio, cursor - inicio);
}

// An alert line as the writer's default template gives it.
inline QString alerta(const char *id, const char *tag, const char *descricao, const char *mensagem)
{
    return QStringLiteral("TAG:%TAGNIVEL% ID:%1/%2(%3) - %4.")
        .arg(QString::fromUtf8(id), QString::fromUtf8(tag), QString::fromUtf8(descricao), QString::fromUtf8(mensagem));
}

// The alerts of the two fixtures that pin what the schema package refuses:
// the writer keeps its layout's output and names each such element.
inline QStringList alertasForaDoSchema()
{
    return {alerta("B25c", "cIndOp", "Código indicador do local da operação de fornecimento",
                   "Não aceito pelo schema da NF-e"),
            alerta("C22", "ISUFEmit", "Inscrição do emitente da Suframa", "Não aceito pelo schema da NF-e"),
            alerta("N26.1", "pST", "Alíquota suportada pelo Consumidor Final", "Exigido pelo schema da NF-e"),
            alerta("Y10", "vDup", "Valor da duplicata", "Não aceito pelo schema da NF-e")};
}

inline QStringList alertasReformaForaDoSchema()
{
    return {alerta("BB05", "refDFeAnt", "Chave de acesso do documento fiscal anterior", "Não aceito pelo schema da NF-e"),
            alerta("UB08", "adRemIS", "Alíquota específica por unidade de medida apropriada",
                   "Não aceito pelo schema da NF-e"),
            alerta("UB10", "qTrib", "Quantidade Tributável", "Exigido pelo schema da NF-e"),
            alerta("#1", "pDevTrib", "Percentual de devolução do IBS", "Não aceito pelo schema da NF-e"),
            alerta("UB66a", "gALCZFMCBS",
                   "Grupo de alíquota zero da CBS nas áreas de livre comércio e na Zona Franca",
                   "Não aceito pelo schema da NF-e")};
}

// A writer that also writes the (empty) signature element, which the schema
// requires of an unsigned document.
inline void paraSchema(TNFeXmlWriter &w)
{
    w.Opcoes()->ModoAssinatura = maSempre;
}

// A production NF-e of one item paid in cash, with its writer; each test
// changes what it looks at.
class NotaDeUmItem : public ::testing::Test
{
protected:
    void SetUp() override
    {
        fixarFusoHorario();
        preencherBase(n);
        item = &novoItem(n, QStringLiteral("1"), "1", 10.0, "10");
        somarTotais(n);
        novoPagamento(n, fpDinheiro, "10");
    }

    QString gerar()
    {
        w.GerarXml();
        return w.Document()->GetXml();
    }

    // The first element of that name in a new build.
    QString grupo(const QString &tag) { return elemento(gerar(), tag); }

    TNFe n;
    TDetCollectionItem *item = nullptr;
    TNFeXmlWriter w{&n};
};

} // namespace nfeteste
