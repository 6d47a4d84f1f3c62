// Random but plausible CT-e of every kind and modal, from a seed: each
// written document is valid against the official schemas (the tax-reform
// package, and the modal schema for the modal group), or the writer's alerts
// name every element the schema refuses. The seed is printed on failure;
// KV_SEMENTE_CTE repeats a run. The values the generator once let through
// unalerted (a kind of service of another document, a state code of 00, a
// negative CBS rate) and every IBS and CBS rate outside the layout are
// also tried on every document, each case asserted.

#include "dfe/core/ConversaoFiscal.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TCTeXmlReader.h"
#include "dfe/cte/tests/ApoioLeituraCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace cte;

namespace {

const QString pacote = QStringLiteral("cte/PL_CTe_400_RTC");

QString arquivoSchema(const QString &nome)
{
    return kv::test::pastaSchemas(pacote) + QLatin1Char('/') + nome;
}

class Sorteio
{
public:
    explicit Sorteio(unsigned semente) : m_gerador(semente) {}

    bool moeda(int porCento = 50) { return std::uniform_int_distribution<int>(1, 100)(m_gerador) <= porCento; }

    template <typename T>
    const T &um(const std::vector<T> &lista)
    {
        return lista[std::uniform_int_distribution<std::size_t>(0, lista.size() - 1)(m_gerador)];
    }

    // Amounts a screen could hand over: the usual, the edges and the wrong.
    kv::DecimalFixo valor()
    {
        static const std::vector<const char *> valores = {"150",   "0",         "0.01",           "-0.01",
                                                          "-1.50", "12345.67",  "99999999999.99", "1234567890123.45",
                                                          "18",    "0.005"};
        return kv::DecimalFixo::deDouble(QString::fromLatin1(um(valores)).toDouble());
    }
    double taxa()
    {
        static const std::vector<double> taxas = {0, 0.9, 12, 100, -1, -0.9, 0.0001, 1000};
        return um(taxas);
    }

private:
    std::mt19937 m_gerador;
};

const std::vector<TtpServ> &servicos()
{
    static const std::vector<TtpServ> todos = {tsNormal,        tsSubcontratacao, tsRedespacho,
                                               tsIntermediario, tsMultimodal,     tsTranspPessoas,
                                               tsTranspValores, tsExcessoBagagem, tsGTV};
    return todos;
}

// The IBS and CBS group with its values written: the full-rate situation.
TgIBSCBS &gIBSCBS(TCTe &c)
{
    TIBSCBS &r = c.imp.IBSCBS;
    r.CST = cstibs000;
    r.cClassTrib = QStringLiteral("000001");
    r.gIBSCBS.vBC = 150;
    return r.gIBSCBS;
}

// A reduction written with a valid rate beside the effective rate tried.
void reducao(TgRed &g, double efetiva)
{
    g.pRedAliq = 10;
    g.pAliqEfet = efetiva;
}

// The regular taxation group of a situation with a regular one.
TgTribRegular &tribRegular(TCTe &c)
{
    TgTribRegular &g = gIBSCBS(c).gTribRegular;
    g.CSTReg = cstibs000;
    g.cClassTribReg = QStringLiteral("000001");
    return g;
}

// One plausible change to a document; it touches only what its kind writes.
struct Mutacao
{
    const char *nome;
    std::function<void(TCTe &, Sorteio &)> aplicar;
};

const std::vector<Mutacao> &mutacoes()
{
    static const std::vector<Mutacao> lista = {
        {"service value",
         [](TCTe &c, Sorteio &s) {
             c.vPrest.vTPrest = s.valor();
             c.vPrest.vRec = s.valor();
         }},
        {"service components",
         [](TCTe &c, Sorteio &s) {
             for (TCompCollectionItem &comp : c.vPrest.Comp) {
                 comp.vComp = s.valor();
                 if (s.moeda(20))
                     comp.xNome.clear();
             }
         }},
        {"ICMS values",
         [](TCTe &c, Sorteio &s) {
             TICMS &i = c.imp.ICMS;
             i.ICMS00.vBC = s.valor();
             i.ICMS00.vICMS = s.valor();
             i.ICMS00.pICMS = s.valor();
             i.ICMS20.pRedBC = s.um(std::vector<kv::DecimalFixo>{0, 33, 100, -5});
             i.ICMS20.vICMS = s.valor();
             i.ICMS90.pRedBC = s.um(std::vector<kv::DecimalFixo>{0, 33, 100, -5});
             i.ICMS90.vICMS = s.valor();
             i.ICMS90.vBC = s.valor();
             i.ICMSOutraUF.vICMSOutraUF = s.valor();
         }},
        {"IBS and CBS rates",
         [](TCTe &c, Sorteio &s) {
             TIBSCBS &r = c.imp.IBSCBS;
             if (r.CST == cstibsNenhum) {
                 r.CST = cstibs000;
                 r.cClassTrib = QStringLiteral("000001");
             }
             r.gIBSCBS.vBC = s.um(std::vector<double>{150, 0, -3});
             r.gIBSCBS.gCBS.pCBS = s.taxa();
             r.gIBSCBS.gIBSUF.pIBSUF = s.taxa();
             r.gIBSCBS.gIBSMun.pIBSMun = s.taxa();
             if (s.moeda(30))
                 reducao(r.gIBSCBS.gCBS.gRed, s.taxa());
         }},
        {"rated quantity",
         [](TCTe &c, Sorteio &s) {
             for (TInfNFeCollectionItem &nfe : c.infCTeNorm.infDoc.infNFe)
                 for (TinfUnidTranspCollectionItem &t : nfe.infUnidTransp)
                     t.qtdRat = s.um(std::vector<double>{-1, 0, 1.5, 1234.5});
         }},
        {"number",
         [](TCTe &c, Sorteio &s) { c.ide.nCT = s.um(std::vector<int>{0, 1, 123, 999999999, -4}); }},
        {"CFOP",
         [](TCTe &c, Sorteio &s) {
             c.ide.CFOP = s.um(std::vector<int>{0, 5353, 6353, 1000, 9999});
             for (TInfNFCollectionItem &nf : c.infCTeNorm.infDoc.infNF)
                 nf.nCFOP = s.um(std::vector<int>{0, 5102, 6101});
         }},
        {"issuer registration",
         [](TCTe &c, Sorteio &s) {
             c.emit_.IE = s.um(std::vector<QString>{QStringLiteral("0"), QStringLiteral("111222333444"),
                                                    QStringLiteral("ISENTO"), QStringLiteral("1")});
         }},
        {"street number",
         [](TCTe &c, Sorteio &s) {
             c.emit_.enderEmit.nro =
                 s.um(std::vector<QString>{QString(), QStringLiteral("10"), QStringLiteral("  "), QStringLiteral("S/N")});
         }},
        {"previous issuer",
         [](TCTe &c, Sorteio &s) {
             TEmiDocAntCollectionItem *emi = c.infCTeNorm.docAnt.emiDocAnt.New();
             emi->CNPJCPF = QStringLiteral("11444777000161");
             emi->xNome = QStringLiteral("TRANSPORTADORA ANTERIOR");
             emi->UF = s.moeda() ? QStringLiteral("SP") : QString();
             emi->IE = s.moeda() ? QStringLiteral("116593234118") : QString();
             emi->idDocAnt.New()->idDocAntEle.New()->chCTe =
                 QStringLiteral("35240311222333000181570010000000991123456780");
         }},
        {"issuer's state", [](TCTe &c, Sorteio &s) { c.ide.cUF = s.um(std::vector<int>{0, 35, 33}); }},
        {"kind of service", [](TCTe &c, Sorteio &s) { c.ide.tpServ = s.um(servicos()); }},
        {"QR code",
         [](TCTe &c, Sorteio &s) {
             c.infCTeSupl.qrCodCTe = s.um(std::vector<QString>{
                 QStringLiteral("<b>qr</b>"), QStringLiteral("https://sp.local/qrcode?chCTe=1&tpAmb=2"),
                 QStringLiteral("https://sp.local/qrcode?x=1]]><evil/>"), QString()});
         }},
        {"GTV-e components",
         [](TCTe &c, Sorteio &s) {
             for (TinfGTVeCollectionItem &g : c.infCTeNorm.infGTVe)
                 for (TinfGTVeCompCollectionItem &comp : g.Comp)
                     comp.vComp = s.um(std::vector<kv::DecimalFixo>{0, 150, -2});
         }},
        {"rail freight",
         [](TCTe &c, Sorteio &s) {
             c.infCTeNorm.ferrov.tpTraf = s.moeda() ? ttMutuo : ttProprio;
             c.infCTeNorm.ferrov.trafMut.vFrete = s.um(std::vector<kv::DecimalFixo>{0, 900, -1});
         }},
        {"names",
         [](TCTe &c, Sorteio &s) {
             const QString nome = s.um(std::vector<QString>{QStringLiteral("AÇÚCAR & CIA <LTDA>"), QStringLiteral("A | B"),
                                                            QStringLiteral("X"), QStringLiteral("   ")});
             c.emit_.xNome = nome;
             c.rem.xNome = nome;
             c.toma.xNome = nome;
         }},
    };
    return lista;
}

QString modalDoDocumento(const TCTe &c)
{
    switch (c.ide.modal) {
    case mdAereo: return QStringLiteral("cteModalAereo_v4.00.xsd");
    case mdAquaviario: return QStringLiteral("cteModalAquaviario_v4.00.xsd");
    case mdFerroviario: return QStringLiteral("cteModalFerroviario_v4.00.xsd");
    case mdDutoviario: return QStringLiteral("cteModalDutoviario_v4.00.xsd");
    case mdMultimodal: return QStringLiteral("cteMultiModal_v4.00.xsd");
    default:
        return c.ide.mod == 67 ? QStringLiteral("cteModalRodoviarioOS_v4.00.xsd")
                               : QStringLiteral("cteModalRodoviario_v4.00.xsd");
    }
}

QString schemaDoDocumento(const TCTe &c)
{
    if (c.ide.tpCTe == tcSimplificado || c.ide.tpCTe == tcSubstSimplificado)
        return QStringLiteral("cteSimp_v4.00.xsd");
    if (c.ide.mod == 64)
        return QStringLiteral("GTVe_v4.00.xsd");
    if (c.ide.mod == 67)
        return QStringLiteral("cteOS_v4.00.xsd");
    return QStringLiteral("cte_v4.00.xsd");
}

// Every message of the document's schema and of its modal group's.
QStringList errosDoDocumento(const TCTe &c, const QString &xml)
{
    QStringList erros = kv::test::errosDeSchema(xml, arquivoSchema(schemaDoDocumento(c)));
    static const QRegularExpression modal(QStringLiteral("<infModal versaoModal=\"[^\"]*\">(.*)</infModal>"));
    const QString grupo = modal.match(xml).captured(1);
    if (!grupo.isEmpty()) {
        const qsizetype fimNome = grupo.indexOf(QRegularExpression(QStringLiteral("[ >/]")));
        const QString comNs = grupo.left(fimNome) + QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/cte\"") +
                              grupo.mid(fimNome);
        erros += kv::test::errosDeSchema(comNs, arquivoSchema(modalDoDocumento(c)));
    }
    return erros;
}

// The element names a schema message is about: the element it refuses, its
// attribute, and the elements it expected instead.
QSet<QString> nomesDoErro(const QString &erro)
{
    QSet<QString> nomes;
    static const QRegularExpression elemento(QStringLiteral("Element '(?:\\{[^}]*\\})?([A-Za-z0-9_]+)'"));
    static const QRegularExpression atributo(QStringLiteral("attribute '([A-Za-z0-9_]+)'"));
    static const QRegularExpression esperado(QStringLiteral("Expected is(?: one of)? \\(([^)]*)\\)"));
    static const QRegularExpression nome(QStringLiteral("(?:\\{[^}]*\\})?([A-Za-z0-9_]+)"));
    if (const auto m = elemento.match(erro); m.hasMatch())
        nomes.insert(m.captured(1));
    if (const auto m = atributo.match(erro); m.hasMatch())
        nomes.insert(m.captured(1));
    if (const auto m = esperado.match(erro); m.hasMatch()) {
        for (auto i = nome.globalMatch(m.captured(1)); i.hasNext();)
            nomes.insert(i.next().captured(1));
    }
    return nomes;
}

bool alertaNomeia(const QStringList &alertas, const QSet<QString> &nomes)
{
    for (const QString &a : alertas)
        for (const QString &n : nomes)
            if (a.contains(QLatin1Char('/') + n + QLatin1Char('(')))
                return true;
    return false;
}

void lerFixture(TCTe &c, const QString &nome)
{
    TCTeXmlReader leitor(&c);
    leitor.Arquivo = cteleitura::lerFixture(nome);
    leitor.LerXml();
    // The bare document, as the component writes it before sending.
    c.protCTe.nProt.clear();
}

// What a document was written as.
struct Escrita
{
    QString xml;
    QStringList alertas;
    QStringList erros;  // the schema's messages
};

// Writes the document signed and checks it against its schemas: every
// element a message refuses is named by an alert.
Escrita conferirEscrita(TCTe &c, const QString &qual)
{
    TCTeXmlWriter w(&c);
    w.Opcoes()->GeracaoAssinatura = gaSempre;
    w.GerarXml();
    Escrita e{w.Document()->GetXml(), w.ListaDeAlertas, {}};
    e.erros = errosDoDocumento(c, e.xml);
    for (const QString &erro : e.erros)
        EXPECT_TRUE(alertaNomeia(e.alertas, nomesDoErro(erro)))
            << qual.toStdString() << "\nrecusado sem alerta: " << erro.toStdString() << "\nalertas:\n"
            << e.alertas.join(u'\n').toStdString();
    return e;
}

unsigned sementeDoTeste()
{
    bool ok = false;
    const unsigned dada = qEnvironmentVariable("KV_SEMENTE_CTE").toUInt(&ok);
    return ok ? dada : std::random_device{}();
}

TEST(CTeXmlWriterAleatorio, EveryDocumentIsValidOrItsAlertsNameEachRefusedElement)
{
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::Manual, QStringLiteral("-03:00"));
    const unsigned semente = sementeDoTeste();
    SCOPED_TRACE(testing::Message() << "semente " << semente << " (KV_SEMENTE_CTE=" << semente << " repete)");
    Sorteio s(semente);
    const QStringList &fixtures = cteleitura::fixturesValidas();
    int validos = 0;
    for (int n = 0; n < 330; ++n) {
        const QString fixture = fixtures[n % fixtures.size()];
        TCTe c;
        lerFixture(c, fixture);
        QStringList aplicadas;
        // The first round of each fixture is written unchanged.
        for (const Mutacao &m : mutacoes()) {
            if (n >= fixtures.size() && s.moeda(25)) {
                m.aplicar(c, s);
                aplicadas << QString::fromLatin1(m.nome);
            }
        }
        const QStringList erros =
            conferirEscrita(c, QStringLiteral("documento %1 (%2; %3)").arg(n).arg(fixture, aplicadas.join(u", ")))
                .erros;
        if (erros.isEmpty())
            ++validos;
        if (n < fixtures.size())
            EXPECT_EQ(erros, QStringList{}) << fixture.toStdString() << " written as read";
    }
    // The generator is no generator of broken documents only.
    EXPECT_GT(validos, 30);
}

// Each kind of service on every document, a state code of 00 in the key,
// and every IBS and CBS rate (and effective rate) outside the layout's
// pattern: each case is written valid, or refused by the schema with every
// refused element named by an alert; and where the document carries the
// case's value outside the layout, the alerts name that element whatever
// the schema reported. A kind of service is valid for some documents: what
// it makes the schema refuse is named like anything else.
TEST(CTeXmlWriterAleatorio, ServiceKindStateAndRatesOutsideTheLayoutAreAlertedByName)
{
    kv::definirFusoHorarioDFe(kv::ModoFusoHorario::Manual, QStringLiteral("-03:00"));
    struct Caso {
        QString nome;
        QString elemento;
        std::function<void(TCTe &)> aplicar;
        // Whether the written document carries the value outside the layout.
        std::function<bool(const QString &xml)> foraDoLayout;
    };
    std::vector<Caso> casos;
    for (const TtpServ servico : servicos())
        casos.push_back({QStringLiteral("kind of service ") + tpServToStr(servico), QStringLiteral("tpServ"),
                         [servico](TCTe &c) { c.ide.tpServ = servico; }, [](const QString &) { return false; }});
    casos.push_back({QStringLiteral("state 00"), QStringLiteral("cUF"), [](TCTe &c) { c.ide.cUF = 0; },
                     [](const QString &) { return true; }});
    const struct Taxa {
        const char *elemento;
        const char *grupo;
        std::function<void(TCTe &, double)> aplicar;
    } taxas[] = {
        {"pCBS", "gCBS", [](TCTe &c, double v) { gIBSCBS(c).gCBS.pCBS = v; }},
        {"pIBSUF", "gIBSUF", [](TCTe &c, double v) { gIBSCBS(c).gIBSUF.pIBSUF = v; }},
        {"pIBSMun", "gIBSMun", [](TCTe &c, double v) { gIBSCBS(c).gIBSMun.pIBSMun = v; }},
        {"pAliqEfet", "gCBS/gRed", [](TCTe &c, double v) { reducao(gIBSCBS(c).gCBS.gRed, v); }},
        {"pAliqEfet", "gIBSUF/gRed", [](TCTe &c, double v) { reducao(gIBSCBS(c).gIBSUF.gRed, v); }},
        {"pAliqEfet", "gIBSMun/gRed", [](TCTe &c, double v) { reducao(gIBSCBS(c).gIBSMun.gRed, v); }},
        {"pAliqEfetRegIBSUF", "gTribRegular", [](TCTe &c, double v) { tribRegular(c).pAliqEfetRegIBSUF = v; }},
        {"pAliqEfetRegIBSMun", "gTribRegular", [](TCTe &c, double v) { tribRegular(c).pAliqEfetRegIBSMun = v; }},
        {"pAliqEfetRegCBS", "gTribRegular", [](TCTe &c, double v) { tribRegular(c).pAliqEfetRegCBS = v; }},
    };
    for (const Taxa &t : taxas)
        for (const double v : {-0.9, -100.0, 1000.0}) {
            const QString elemento = QString::fromLatin1(t.elemento);
            const QString escrito = QLatin1Char('<') + elemento + QLatin1Char('>') + QString::number(v, 'f', 4);
            casos.push_back({QStringLiteral("%1/%2 = %3").arg(QLatin1String(t.grupo), elemento).arg(v), elemento,
                             [t, v](TCTe &c) { t.aplicar(c, v); },
                             [escrito](const QString &xml) { return xml.contains(escrito); }});
        }
    for (const QString &fixture : cteleitura::fixturesValidas())
        for (const Caso &k : casos) {
            TCTe c;
            lerFixture(c, fixture);
            k.aplicar(c);
            const QString qual = fixture + QStringLiteral(": ") + k.nome;
            const Escrita e = conferirEscrita(c, qual);
            if (k.foraDoLayout(e.xml))
                EXPECT_TRUE(alertaNomeia(e.alertas, {k.elemento}))
                    << qual.toStdString() << "\n" << k.elemento.toStdString()
                    << " escrito fora do layout sem alerta:\n" << e.alertas.join(u'\n').toStdString();
        }
}

TEST(CTeXmlWriterAleatorio, EveryTaxReformCstTheSchemaAcceptsReadsAndWritesBackUnchanged)
{
    TCTe modelo;
    cteescrita::cteRodoviarioCompleto(modelo);
    modelo.imp.IBSCBS.cClassTrib = QStringLiteral("000001");
    modelo.imp.IBSCBS.gIBSCBS.vBC = 150;
    for (int codigo = 0; codigo < 1000; ++codigo) {
        const QString cst = QStringLiteral("%1").arg(codigo, 3, 10, QLatin1Char('0'));
        modelo.imp.IBSCBS.CST = StrToCSTIBSCBS(cst);
        TCTeXmlWriter primeiro(&modelo);
        primeiro.GerarXml();
        const QString xml = primeiro.Document()->GetXml();
        ASSERT_TRUE(xml.contains(QStringLiteral("<IBSCBS><CST>") + cst + QStringLiteral("</CST>"))) << cst.toStdString();

        TCTe lido;
        TCTeXmlReader leitor(&lido);
        leitor.Arquivo = xml;
        leitor.LerXml();
        EXPECT_EQ(CSTIBSCBSToStr(lido.imp.IBSCBS.CST), cst);
        TCTeXmlWriter segundo(&lido);
        segundo.GerarXml();
        EXPECT_EQ(segundo.Document()->GetXml(), xml) << cst.toStdString();
    }
}

} // namespace
