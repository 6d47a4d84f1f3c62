// The cargo, the simplified CT-e's items and the GTV-e detail: their text in
// layout order, the version rules, the list limits (every item written, one
// alert) and the key and municipality checks.

#include "dfe/core/ChaveAcesso.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/xml/TCTeXmlWriter.h"
#include "dfe/cte/xml/tests/ApoioEscritaCTe.h"

#include <gtest/gtest.h>

#include <functional>

using namespace cte;
using cteescrita::preencherCTe;

namespace {

// A valid key of another CT-e and of an NF-e.
const QString chaveCTe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 99, 1, 12345678, 57, -1);
// Both keys come from GerarChaveAcesso, so their check digit is correct and the writer accepts
// them. The simplified-items test breaks one on purpose by replacing its last digit.
const QString chaveNFe = GerarChaveAcesso(35, QDateTime(QDate(2024, 3, 1), QTime()), QStringLiteral("11222333000181"),
                                          1, 1, 1, 10000001, 55, -1);

// The prefix shared by every over-limit alert. Tests append the limit to it and also use it to
// filter the alert list.
const QString maisQueMaximo = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo ");

// The writer after a build of the document (so its layout and model are
// set), its alerts cleared for the group asked next.
struct Escrita
{
    // c is declared before w, so it is built first and destroyed after the writer, which keeps its
    // address. For the same reason an Escrita must not be moved once built.
    TCTe c;
    std::unique_ptr<TCTeXmlWriter> w;
    explicit Escrita(const std::function<void(TCTe &)> &preencher)
    {
        // The document is filled before the writer exists. Later changes to c are still seen
        // because the writer reads through the pointer, and the limits test relies on this by
        // filling its lists after construction.
        preencher(c);
        w = std::make_unique<TCTeXmlWriter>(&c);
        // The full build runs only so the writer has the document's layout and model. The XML it
        // produces is discarded.
        w->GerarXml();
        // Cleared so each expectation lists only the alerts of the single group generated next,
        // not those of the whole document.
        w->ListaDeAlertas.clear();
    }
};

// Joins the outer XML of each node in order, so a list of sibling elements can be compared as one
// string.
QString texto(const std::vector<TRURoXmlNodePtr> &nos)
{
    QString s;
    for (const TRURoXmlNodePtr &no : nos)
        s += no->GetOuterXml();
    return s;
}

TEST(CTeXmlWriterCarga, CargoGroupByLayout)
{
    struct Caso
    {
        const char *nome;
        double versao;
        std::function<void(TInfCarga &)> preencher;
        const char *esperado;
        QStringList alertas;
    };
    // Each case carries its own layout version, because the same cargo content is written
    // differently under 2.00, 3.00 and 4.00.
    const Caso casos[] = {
        {"empty cargo, 4.00", 4.0, [](TInfCarga &) {},
         "<infCarga><vCarga>0.00</vCarga><proPred/></infCarga>",
         {QStringLiteral("TAG:%TAGNIVEL% ID:#255/proPred(Produto predominante) - Nenhum valor informado.")}},
        {"full cargo, 4.00", 4.0,
         [](TInfCarga &g) {
             // deBruto takes the raw value in ten-thousandths. 1234567 is 123.4567, written with
             // two decimals as 123.46. Below, 15000125 is 1500.0125 and keeps all four decimals in
             // qCarga.
             g.vCarga = kv::DecimalFixo::deBruto(1234567);
             g.proPred = QStringLiteral("ARROZ");
             g.xOutCat = QStringLiteral("PALETIZADA");
             // Quantities are written in the order they were added. umKG is written as 01 and
             // umUND as 03, and a qCarga of 40 becomes 40.0000.
             TInfQCollectionItem *q = g.infQ.Add();
             q->cUnid = umKG;
             q->tpMed = QStringLiteral("PESO BRUTO");
             q->qCarga = kv::DecimalFixo::deBruto(15000125);
             q = g.infQ.Add();
             q->cUnid = umUND;
             q->tpMed = QStringLiteral("CAIXAS");
             q->qCarga = 40;
             g.vCargaAverb = kv::DecimalFixo::deBruto(1000000);
         },
         "<infCarga><vCarga>123.46</vCarga><proPred>ARROZ</proPred><xOutCat>PALETIZADA</xOutCat>"
         "<infQ><cUnid>01</cUnid><tpMed>PESO BRUTO</tpMed><qCarga>1500.0125</qCarga></infQ>"
         "<infQ><cUnid>03</cUnid><tpMed>CAIXAS</tpMed><qCarga>40.0000</qCarga></infQ>"
         "<vCargaAverb>100.00</vCargaAverb></infCarga>",
         {}},
        {"insured value in 2.00 is never written", 2.0,
         [](TInfCarga &g) {
             // Under 2.00 vCargaAverb is dropped even at 100, while under 4.00 the full case
             // writes it last in the group.
             g.proPred = QStringLiteral("ARROZ");
             g.vCargaAverb = 100;
         },
         "<infCarga><vCarga>0.00</vCarga><proPred>ARROZ</proPred></infCarga>", {}},
        {"insured value zero in 3.00 is left out", 3.0, [](TInfCarga &g) { g.proPred = QStringLiteral("ARROZ"); },
         "<infCarga><vCarga>0.00</vCarga><proPred>ARROZ</proPred></infCarga>", {}},
    };
    for (const Caso &k : casos) {
        // The document built here only gives the writer its version. The group is generated from
        // the separate local carga, not from e.c.
        Escrita e([&k](TCTe &c) { preencherCTe(c, 57, k.versao); });
        TInfCarga carga;
        k.preencher(carga);
        // The comparison is against exact text, so element order, decimal formatting and empty
        // elements such as proPred all count.
        EXPECT_EQ(e.w->GerarInfCarga(carga)->GetOuterXml(), QLatin1StringView(k.esperado)) << k.nome;
        EXPECT_EQ(e.w->ListaDeAlertas, k.alertas) << k.nome;
    }
}

TEST(CTeXmlWriterCarga, ListsAboveTheirLimitsAreWrittenWholeWithOneAlert)
{
    struct Caso
    {
        const char *nome;
        int limite; // items that still give no alert
        std::function<void(TCTe &, int)> preencher;
        std::function<std::vector<TRURoXmlNodePtr>(TCTeXmlWriter &, TCTe &)> gerar;
        QString alerta;
    };
    // Creates the first det when none exists, so filling and generating both reach the same det[0]
    // list however often the lambda is called.
    const auto docAnt = [](TCTe &c) -> TinfDocAntCollection & {
        if (c.det.IsEmpty())
            c.det.New();
        return c.det[0]->infDocAnt;
    };
    const Caso casos[] = {
        {"infQ", 990,
         [](TCTe &c, int n) {
             // Cleared first because preencherCTe already added one infQ item; without this the
             // count would be one more than n.
             c.infCTeNorm.infCarga.infQ.Clear();
             for (int i = 0; i < n; ++i)
                 c.infCTeNorm.infCarga.infQ.Add()->tpMed = QStringLiteral("PESO");
         },
         [](TCTeXmlWriter &w, TCTe &c) { return w.GerarInfQ(c.infCTeNorm.infCarga); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#257/infQ(Informações de quantidades da Carga) - ") + maisQueMaximo +
             QStringLiteral("990.")},
        {"det", 999, [](TCTe &c, int n) { for (int i = 0; i < n; ++i) c.det.New(); },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarDet(); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#148/det() - ") + maisQueMaximo + QStringLiteral("999.")},
        {"infDocAnt", 990,
         [docAnt](TCTe &c, int n) {
             for (int i = 0; i < n; ++i)
                 docAnt(c).New()->chCTe = chaveCTe;
         },
         [docAnt](TCTeXmlWriter &w, TCTe &c) { return w.GerarInfDocAnt(docAnt(c)); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#345/infDocAnt(Emissor do documento anterior) - ") + maisQueMaximo +
             QStringLiteral("990.")},
        {"infNFeTranspParcial", 999,
         [](TCTe &c, int n) {
             // One previous document holds all n partial NF-e entries, so only the inner list
             // grows.
             TinfDocAntCollectionItem *a = c.det.New()->infDocAnt.New();
             a->chCTe = chaveCTe;
             for (int i = 0; i < n; ++i)
                 a->infNFeTranspParcial.New()->chNFe = chaveNFe;
         },
         [](TCTeXmlWriter &w, TCTe &c) { return w.GerarInfNFeTranspParcial(c.det[0]->infDocAnt[0]->infNFeTranspParcial); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#351/infNFeTranspParcial(Documentos de transporte anterior) - ") +
             maisQueMaximo + QStringLiteral("999.")},
        {"infEspecie", 999, [](TCTe &c, int n) { for (int i = 0; i < n; ++i) c.detGTV.infEspecie.New(); },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarInfEspecie(); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#138/infEspecie() - ") + maisQueMaximo + QStringLiteral("999.")},
        {"infVeiculo", 999,
         [](TCTe &c, int n) {
             for (int i = 0; i < n; ++i)
                 c.detGTV.infVeiculo.New()->placa = QStringLiteral("ABC1D23");
         },
         [](TCTeXmlWriter &w, TCTe &) { return w.GerarInfVeiculo(); },
         QStringLiteral("TAG:%TAGNIVEL% ID:#148/infVeiculo() - ") + maisQueMaximo + QStringLiteral("999.")},
    };
    for (const Caso &k : casos) {
        // Each list is tried at its limit and at one item over, each time on a fresh document. For
        // infQ, 990 items must give no alert and 991 exactly one.
        for (int n : {k.limite, k.limite + 1}) {
            Escrita e([](TCTe &c) { preencherCTe(c); });
            k.preencher(e.c, n);
            const std::vector<TRURoXmlNodePtr> nos = k.gerar(*e.w, e.c);
            // Every item is written even above the limit; going over only adds the alert.
            EXPECT_EQ(static_cast<int>(nos.size()), n) << k.nome;
            // Filtered to the over-limit message so that alerts about the items' own empty fields
            // do not enter the comparison.
            const QStringList sobre = e.w->ListaDeAlertas.filter(maisQueMaximo);
            EXPECT_EQ(sobre, n > k.limite ? QStringList{k.alerta} : QStringList{}) << k.nome << " " << n;
        }
    }
}

TEST(CTeXmlWriterCarga, SimplifiedItemsAndTheirPreviousDocuments)
{
    Escrita e([](TCTe &c) {
        preencherCTe(c);
        // tpCTe is set before the writer's build, so the det items below are generated as items of
        // a simplified CT-e.
        c.ide.tpCTe = tcSimplificado;
    });
    for (int i = 0; i < 3; ++i) {
        TdetCollectionItem *d = e.c.det.New();
        d->cMunIni = 3550308;
        d->xMunIni = QStringLiteral("SAO PAULO");
        // The second item gets municipality 1234567. It is still written unchanged, and it
        // produces the first expected alert.
        d->cMunFim = i == 1 ? 1234567 : 3304557;
        d->xMunFim = QStringLiteral("RIO DE JANEIRO");
        d->vPrest = 100 + i;
        // The raw 500055 is 50.0055, written as 50.01. vPrest of 100 + i gives 100.00, 101.00 and
        // 102.00.
        d->vRec = kv::DecimalFixo::deBruto(500055);
    }
    TinfDocAntCollectionItem *ant = e.c.det[2]->infDocAnt.New();
    // The expected chCTe and chNFe are the bare keys, so the CTe and NFe prefixes are removed on
    // writing, and they raise no alert.
    ant->chCTe = QStringLiteral("CTe") + chaveCTe;
    ant->tpPrest = tpParcial;
    ant->infNFeTranspParcial.New()->chNFe = QStringLiteral("NFe") + chaveNFe;
    // Replacing the last digit breaks the key's check digit. This gives the chNFe alert, while the
    // altered key is still written.
    ant->infNFeTranspParcial.New()->chNFe = chaveNFe.left(43) + QLatin1Char('9');

    const QString xml = texto(e.w->GerarDet());
    const QString corpo = QStringLiteral("<cMunIni>3550308</cMunIni><xMunIni>SAO PAULO</xMunIni><cMunFim>%1</cMunFim>"
                                         "<xMunFim>RIO DE JANEIRO</xMunFim><vPrest>%2.00</vPrest><vRec>50.01</vRec>");
    EXPECT_EQ(xml, QStringLiteral("<det nItem=\"1\">") + corpo.arg(3304557).arg(100) +
                       QStringLiteral("</det><det nItem=\"2\">") + corpo.arg(1234567).arg(101) +
                       QStringLiteral("</det><det nItem=\"3\">") + corpo.arg(3304557).arg(102) +
                       QStringLiteral("<infDocAnt><chCTe>") + chaveCTe +
                       QStringLiteral("</chCTe><tpPrest>2</tpPrest><infNFeTranspParcial><chNFe>") + chaveNFe +
                       QStringLiteral("</chNFe></infNFeTranspParcial><infNFeTranspParcial><chNFe>") +
                       chaveNFe.left(43) +
                       QStringLiteral("9</chNFe></infNFeTranspParcial></infDocAnt></det>"));
    // Exactly two alerts in generation order: the municipality of item 2, then the key in item 3.
    EXPECT_EQ(e.w->ListaDeAlertas,
              (QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#030/cMunFim(Código do Município onde o CT-e está "
                                          "sendo emitido) - Conteúdo inválido."),
                           QStringLiteral("TAG:%TAGNIVEL% ID:#298/chNFe(Chave de acesso das NF-e referenciadas) - "
                                          "Conteúdo inválido.")}));
}

TEST(CTeXmlWriterCarga, GtvDetailKeepsItsQuantityWithEmptyLists)
{
    Escrita vazio([](TCTe &c) {
        preencherCTe(c, 64);
        c.ide.tpCTe = tcGTVe;
    });
    // With empty lists the group still writes qCarga, as 0.0000, and raises no alert.
    EXPECT_EQ(vazio.w->GerarDetGTV()->GetOuterXml(), QStringLiteral("<detGTV><qCarga>0.0000</qCarga></detGTV>"));
    EXPECT_TRUE(vazio.w->ListaDeAlertas.isEmpty()) << vazio.w->ListaDeAlertas.join(QLatin1Char('\n')).toStdString();

    Escrita cheio([](TCTe &c) {
        preencherCTe(c, 64);
        c.ide.tpCTe = tcGTVe;
    });
    TdetGTV &g = cheio.c.detGTV;
    // qCarga is assigned before the lists but written between infEspecie and infVeiculo, so the
    // output follows the layout, not the order of assignment.
    g.qCarga = 12.5;
    TinfEspecieCollectionItem *esp = g.infEspecie.New();
    esp->tpEspecie = teCedula;
    // 1000.456 is rounded to 1000.46. The second species, the only one with xMoedaEstr, writes it
    // after tpNumerario.
    esp->vEspecie = 1000.456;
    esp->tpNumerario = tnNacional;
    esp = g.infEspecie.New();
    esp->tpEspecie = teMoeda;
    esp->vEspecie = 20;
    esp->tpNumerario = tnEstrangeiro;
    esp->xMoedaEstr = QStringLiteral("DOLAR");
    TinfVeiculoCollectionItem *v = g.infVeiculo.New();
    v->placa = QStringLiteral("ABC1D23");
    v->UF = QStringLiteral("SP");
    v->RNTRC = QStringLiteral("12345678");
    // The second vehicle sets only a plate and is written with that element alone, with no empty
    // UF or RNTRC.
    g.infVeiculo.New()->placa = QStringLiteral("XYZ9876");
    EXPECT_EQ(cheio.w->GerarDetGTV()->GetOuterXml(),
              QStringLiteral("<detGTV><infEspecie><tpEspecie>1</tpEspecie><vEspecie>1000.46</vEspecie>"
                             "<tpNumerario>1</tpNumerario></infEspecie><infEspecie><tpEspecie>3</tpEspecie>"
                             "<vEspecie>20.00</vEspecie><tpNumerario>2</tpNumerario><xMoedaEstr>DOLAR</xMoedaEstr>"
                             "</infEspecie><qCarga>12.5000</qCarga><infVeiculo><placa>ABC1D23</placa><UF>SP</UF>"
                             "<RNTRC>12345678</RNTRC></infVeiculo><infVeiculo><placa>XYZ9876</placa></infVeiculo>"
                             "</detGTV>"));
}

} // namespace
