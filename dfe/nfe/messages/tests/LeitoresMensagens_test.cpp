// The readers of the authority's answers (events, situation query, voiding,
// security codes) over small fixture answers.

#include "ApoioMensagens.h"
#include "dfe/nfe/messages/TAdmCSCNFCe.h"
#include "dfe/nfe/messages/TConsSitNFe.h"
#include "dfe/nfe/messages/TRetEventoNFe.h"
#include "dfe/nfe/messages/TinutNFe.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace msgteste;

namespace {

// The namespace attribute, with its leading space, goes only on the root element of each fixture,
// so the nested evento and retEvento elements carry none.
const QString NS = QStringLiteral(" xmlns=\"http://www.portalfiscal.inf.br/nfe\"");

// Builds one retEvento answer. The first arg fills every %1 with cStat, and the two-argument arg
// then fills the remaining %2 and %3. For cStat 136 this gives Id "ID136", xMotivo "Evento 136"
// and nProt "135136". Extra elements such as CPFDest are placed after nSeqEvento, and tpEvento is
// always 110111.
QString retEvento(int cStat, const QString &extra = QString())
{
    return QStringLiteral("<retEvento versao=\"1.00\"><infEvento Id=\"ID%1\"><tpAmb>2</tpAmb><verAplic>SP_1</verAplic>"
                          "<cOrgao>35</cOrgao><cStat>%1</cStat><xMotivo>Evento %1</xMotivo><chNFe>%2</chNFe>"
                          "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>%3"
                          "<dhRegEvento>2025-03-10T14:31:00-03:00</dhRegEvento><nProt>135%1</nProt></infEvento>"
                          "</retEvento>")
        .arg(cStat)
        .arg(chave(), extra);
}

// Builds one evento request. %1 appears twice, so the Id repeats the event type: tpEvento 110110
// gives Id "ID110110". The det text goes into detEvento without escaping, so fixtures must pass
// well-formed XML.
QString evento(const QString &tpEvento, const QString &det)
{
    return QStringLiteral("<evento versao=\"1.00\"><infEvento Id=\"ID%1\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb>"
                          "<CNPJ>11222333000181</CNPJ><chNFe>%2</chNFe><dhEvento>2025-03-10T14:30:00-03:00</dhEvento>"
                          "<tpEvento>%1</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
                          "<detEvento versao=\"1.00\">%3</detEvento></infEvento></evento>")
        .arg(tpEvento, chave(), det);
}

// Wraps one request and its answer in procEventoNFe. The answer's cStat defaults to 135, which
// also makes its nProt "135135".
QString procEvento(const QString &tpEvento, const QString &det, int cStat = 135)
{
    return QStringLiteral("<procEventoNFe") + NS + QStringLiteral(" versao=\"1.00\">") + evento(tpEvento, det) +
           retEvento(cStat) + QStringLiteral("</procEventoNFe>");
}

} // namespace

// Covers the three roots the reader accepts: a batch answer (retEnvEvento), a processed event
// (procEventoNFe), and a processed event nested in an NFeDFe wrapper.
TEST(RetEventoNFe, AnswersOfEveryShape)
{
    {
        TRetEventoNFe r;
        r.TextoXml = QStringLiteral("<retEnvEvento") + NS + QStringLiteral(" versao=\"1.00\"><idLote>77</idLote>"
                                                                            "<tpAmb>2</tpAmb><cOrgao>35</cOrgao><cStat>128</cStat>") +
                     retEvento(135) + retEvento(136) +
                     retEvento(573, QStringLiteral("<CPFDest>12345678909</CPFDest><chNFePend>A1</chNFePend>"
                                                   "<chNFePend>B2</chNFePend>")) +
                     QStringLiteral("</retEnvEvento>");
        // The batch root has its own cStat of 128 and holds three retEvento answers. Each answer
        // must become a separate list item, in document order.
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.idLote, 77);
        EXPECT_EQ(r.cStat, 128);
        ASSERT_EQ(r.retEvento.Count(), 3);
        for (int i = 0; i < 3; ++i) {
            const TRetInfEvento &e = r.retEvento.Items(i).RetInfEvento;
            EXPECT_EQ(e.cStat, QList<int>({135, 136, 573})[i]);
            // Each item keeps the raw text of its own infEvento element, so the Id prefix tells
            // apart which answer the item was read from.
            EXPECT_TRUE(e.XML.startsWith(QStringLiteral("<infEvento Id=\"ID") + QString::number(e.cStat)));
            EXPECT_EQ(e.tpEvento, teCancelamento);
        }
        const TRetInfEvento &ultimo = r.retEvento.Items(2).RetInfEvento;
        // The test expects the CPFDest element to be stored in the CNPJDest field. Each repeated
        // chNFePend element becomes one entry of the list, in order.
        EXPECT_EQ(ultimo.CNPJDest, "12345678909");
        EXPECT_EQ(ultimo.chNFePend, QStringList({QStringLiteral("A1"), QStringLiteral("B2")}));
        // A second reading appends.
        EXPECT_TRUE(r.LerXml());
        // The list is not cleared before reading, so reading the same three-answer text again
        // yields six items.
        EXPECT_EQ(r.retEvento.Count(), 6);
    }
    {
        TRetEventoNFe r;
        // The xCorrecao text carries an escaped ampersand, which must come back unescaped after
        // reading.
        r.TextoXml = procEvento(QStringLiteral("110110"), QStringLiteral("<descEvento>Carta de Correcao</descEvento>"
                                                                         "<xCorrecao>Endereco &amp; numero</xCorrecao>"));
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.versao, "1.00");
        EXPECT_EQ(r.InfEvento.tpEvento, teCCe);
        EXPECT_EQ(r.InfEvento.detEvento.xCorrecao, "Endereco & numero");
        // The fixture has no xCondUso element, so the getter is expected to fall back to the
        // default condition of use.
        EXPECT_EQ(r.InfEvento.detEvento.getxCondUso(), TDetEvento::CondicaoUsoPadrao());
        ASSERT_EQ(r.retEvento.Count(), 1);
        // This nProt is the "135" prefix from retEvento followed by the default cStat 135.
        EXPECT_EQ(r.retEvento.Items(0).RetInfEvento.nProt, "135135");
    }
    {
        // NFeDFe wraps a procEventoNFe inside another.
        TRetEventoNFe r;
        // The outer procEventoNFe has no namespace, yet the test expects the reader to reach the
        // inner request and take its type and CNPJ.
        r.TextoXml = QStringLiteral("<NFeDFe><procEventoNFe versao=\"1.00\">") +
                     procEvento(QStringLiteral("210210"), QStringLiteral("<descEvento>Ciencia da Operacao</descEvento>")) +
                     QStringLiteral("</procEventoNFe></NFeDFe>");
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.InfEvento.tpEvento, teManifDestCiencia);
        // The fixture's CNPJ element is a fixed literal, so this check relies on kCNPJ holding
        // that same value.
        EXPECT_EQ(r.InfEvento.CNPJ, kCNPJ);
    }
}

// A bare evento root with no answer is accepted. The second half lists texts that the reader must
// accept or refuse.
TEST(RetEventoNFe, TaxReformItemsAndRefusals)
{
    TRetEventoNFe r;
    r.TextoXml = evento(QStringLiteral("211124"),
                        QStringLiteral("<gPerecimento nItem=\"5\"><vIBS>1.50</vIBS><vCBS>2.50</vCBS><gControleEstoque>"
                                       "<qPerecimento>3.0000</qPerecimento><uPerecimento>UN</uPerecimento>"
                                       "</gControleEstoque></gPerecimento><gPerecimento nItem=\"9\"><vIBS>4</vIBS>"
                                       "<vCBS>5</vCBS></gPerecimento>"));
    ASSERT_TRUE(r.LerXml());
    const auto &itens = r.InfEvento.detEvento.gPerecimento;
    ASSERT_EQ(itens.Count(), 2);
    // The nItem attributes are 5 and 9, but the test expects the items to be numbered by their
    // position, 1 and 2.
    EXPECT_EQ(itens.Items(0).nItem, 1);
    EXPECT_EQ(itens.Items(1).nItem, 2);
    // Only the first item has a gControleEstoque group. Its quantity "3.0000" is read as the
    // number 3.0 and its unit as text.
    EXPECT_DOUBLE_EQ(itens.Items(0).gControleEstoque.quantidade, 3.0);
    EXPECT_EQ(itens.Items(0).gControleEstoque.unidade, "UN");

    // Each case pairs a text with the result LerXml must return. Type 211128 is accepted only when
    // it carries indAceitacao, not just descEvento. Empty text, unclosed elements, a document type
    // declaration with an external entity, and a retConsSitNFe root are all expected to fail.
    const struct
    {
        QString texto;
        bool esperado;
    } casos[] = {
        {evento(QStringLiteral("211128"), QStringLiteral("<descEvento>x</descEvento>")), false},
        {evento(QStringLiteral("211128"), QStringLiteral("<indAceitacao>1</indAceitacao>")), true},
        {QString(), false},
        {QStringLiteral("<evento><infEvento>"), false},
        {QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><evento>&e;</evento>"), false},
        {QStringLiteral("<retConsSitNFe/>"), false},
    };
    for (const auto &c : casos) {
        // A fresh reader per case keeps earlier cases from leaving items or fields behind.
        TRetEventoNFe leitor;
        leitor.TextoXml = c.texto;
        SCOPED_TRACE(c.texto.toStdString());
        EXPECT_EQ(leitor.LerXml(), c.esperado);
    }
}

// Every stock-controlled item group written by the event writer reads back
// with its own quantity, unit and values, none of them the defaults.
TEST(RetEventoNFe, StockItemGroupsReadBackWhatTheWriterWrote)
{
    using Lista = TListaEvento<TgItemEstoqueCollectionItem> TDetEvento::*;
    // In each row, valoresNoEstoque says whether the vIBS and vCBS inside gControleEstoque survive
    // the round trip. Only the gPerecimentoForn row expects them back; the other rows expect 0.0
    // there.
    const struct
    {
        TdfTpEvento tipo;
        Lista lista;
        bool valoresNoEstoque;
    } casos[] = {
        {teImporALCZFM, &TDetEvento::gConsumoZFM, false},
        {tePerecPerdaRouboFurtoTranspContratFornec, &TDetEvento::gPerecimentoForn, true},
        {teFornecNaoRealizPagAntec, &TDetEvento::gItemNaoFornecido, false},
        {tePerecPerdaRouboFurtoTranspContratAqu, &TDetEvento::gPerecimento, false},
        {teImobilizacaoItem, &TDetEvento::gImobilizacao, false},
        {teSolicApropCredCombustivel, &TDetEvento::gConsumoComb, false},
    };
    for (const auto &c : casos) {
        TEventoNFe lote;
        preparar(lote);
        TDetEvento &d = novoEvento(lote, c.tipo).InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("Kelvora 1");
        // Two items with values scaled by i, so item 2 doubles item 1: vIBS 20.5, quantity 14.25,
        // unit LT. This lets a swapped or merged item show up in the checks.
        for (int i = 1; i <= 2; ++i) {
            TgItemEstoqueCollectionItem &it = (d.*c.lista).New();
            it.nItem = i;
            it.vIBS = 10.25 * i;
            it.vCBS = 3.5 * i;
            it.gControleEstoque.quantidade = 7.125 * i;
            it.gControleEstoque.unidade = i == 1 ? QStringLiteral("KG") : QStringLiteral("LT");
            it.gControleEstoque.vIBS = 1.75 * i;
            it.gControleEstoque.vCBS = 0.5 * i;
        }
        // The generated batch text is fed straight into the answer reader, which must take it as a
        // request root.
        ASSERT_TRUE(lote.GerarXml());
        SCOPED_TRACE(lote.XmlGerado.toStdString());

        TRetEventoNFe r;
        r.TextoXml = lote.XmlGerado;
        // On failure, the reader's MsgErro is printed so the rejected text can be diagnosed.
        ASSERT_TRUE(r.LerXml()) << r.MsgErro.toStdString();
        const auto &lidos = r.InfEvento.detEvento.*c.lista;
        ASSERT_EQ(lidos.Count(), 2);
        for (int i = 1; i <= 2; ++i) {
            const TgItemEstoqueCollectionItem &it = lidos.Items(i - 1);
            EXPECT_EQ(it.nItem, i);
            EXPECT_DOUBLE_EQ(it.vIBS, 10.25 * i);
            EXPECT_DOUBLE_EQ(it.vCBS, 3.5 * i);
            EXPECT_DOUBLE_EQ(it.gControleEstoque.quantidade, 7.125 * i);
            EXPECT_EQ(it.gControleEstoque.unidade, i == 1 ? QStringLiteral("KG") : QStringLiteral("LT"));
            // A group whose stock block has no values must read back as zero.
            EXPECT_DOUBLE_EQ(it.gControleEstoque.vIBS, c.valoresNoEstoque ? 1.75 * i : 0.0);
            EXPECT_DOUBLE_EQ(it.gControleEstoque.vCBS, c.valoresNoEstoque ? 0.5 * i : 0.0);
        }
    }
}

// Every answer holds the same protNFe and retCancNFe blocks, yet the test expects the reader to
// choose which of them to fill according to the top-level cStat.
TEST(RetConsSitNFe, ProtocolCancellationAndEventsByStatus)
{
    const QString prot = QStringLiteral("<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><chNFe>%1</chNFe>"
                                        "<nProt>135250000000001</nProt><digVal>abc=</digVal><cStat>100</cStat>"
                                        "</infProt></protNFe>")
                             .arg(chave());
    const QString canc = QStringLiteral("<retCancNFe versao=\"4.00\"><infCanc><cStat>101</cStat>"
                                        "<nProt>135250000000002</nProt></infCanc></retCancNFe>");
    // Builds a retConsSitNFe answer with the given cStat. Any processed events are appended after
    // the cancellation block.
    auto resposta = [&](int cStat, const QString &eventos = QString()) {
        return QStringLiteral("<retConsSitNFe") + NS + QStringLiteral(" versao=\"4.00\"><tpAmb>2</tpAmb><cStat>") +
               QString::number(cStat) + QStringLiteral("</cStat><cUF>35</cUF><chNFe>") + chave() +
               QStringLiteral("</chNFe>") + prot + canc + eventos + QStringLiteral("</retConsSitNFe>");
    };
    // With cStat 110 and 135, neither block is filled. With 100, only the protocol is filled, and
    // its raw text goes into XmlProtNFe. With 101, the protocol is filled and the cancellation
    // status is set to 101.
    const struct
    {
        int cStat;
        QString nProt;
        int cStatCanc;
    } casos[] = {
        {110, QString(), 0},
        {100, QStringLiteral("135250000000001"), 0},
        {101, QStringLiteral("135250000000001"), 101},
        {135, QString(), 0},
    };
    for (const auto &c : casos) {
        TRetConsSitNFe r;
        r.TextoXml = resposta(c.cStat);
        SCOPED_TRACE(c.cStat);
        ASSERT_TRUE(r.LerXml());
        EXPECT_EQ(r.protNFe.nProt, c.nProt);
        // XmlProtNFe is expected to be filled exactly when the protocol number is.
        EXPECT_EQ(r.XmlProtNFe.isEmpty(), c.nProt.isEmpty());
        EXPECT_EQ(r.retCancNFe.cStat, c.cStatCanc);
    }

    TRetConsSitNFe r;
    // Two processed events: a cancellation, then a correction whose answer has cStat 136.
    r.TextoXml = resposta(101, procEvento(QStringLiteral("110111"), QStringLiteral("<nProt>1</nProt>")) +
                                   procEvento(QStringLiteral("110110"), QStringLiteral("<xCorrecao>a</xCorrecao>"), 136));
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.procEventoNFe.Count(), 2);
    // Each processed event is read into its own TRetEventoNFe, which keeps its request type, its
    // answers and the raw request text in XmlEvento.
    const TRetEventoNFe &segundo = r.procEventoNFe.Items(1).RetEventoNFe;
    EXPECT_EQ(segundo.InfEvento.tpEvento, teCCe);
    EXPECT_EQ(segundo.retEvento.Items(0).RetInfEvento.cStat, 136);
    EXPECT_TRUE(segundo.XmlEvento.contains(QStringLiteral("<xCorrecao>a</xCorrecao>")));
    // A second answer replaces the events.
    r.TextoXml = resposta(100, procEvento(QStringLiteral("110111"), QString()));
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.procEventoNFe.Count(), 1);

    r.TextoXml.clear();
    EXPECT_FALSE(r.LerXml());
    // Text that is not XML fails the same way as empty text.
    r.TextoXml = QStringLiteral("não é xml");
    EXPECT_FALSE(r.LerXml());
}

// The generated request must match exactly. The namespace comes before versao, and xServ is always
// CONSULTAR.
TEST(ConsSitNFe, RequestText)
{
    TConsSitNFe c;
    c.tpAmb = taHomologacao;
    c.chNFe = chave();
    c.versao = QStringLiteral("4.00");
    QString xml;
    c.GerarXml(xml);
    EXPECT_EQ(xml, QStringLiteral("<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                  "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>") +
                       chave() + QStringLiteral("</chNFe></consSitNFe>"));
}

TEST(InutNFe, IdDocumentAndEscapedJustification)
{
    // Builds a voiding request for numbers 10 to 20, model 55. The justification contains an
    // ampersand and angle brackets so that escaping gets exercised.
    auto pedido = [](int uf, int ano, const QString &doc, int serie) {
        TinutNFe i;
        i.tpAmb = taHomologacao;
        i.cUF = uf;
        i.ano = ano;
        i.CNPJ = doc;
        i.modelo = 55;
        i.serie = serie;
        i.nNFIni = 10;
        i.nNFFin = 20;
        i.versao = QStringLiteral("4.00");
        i.xJust = QStringLiteral("Numeracao pulada & perdida <erro> do sistema");
        return i;
    };
    TinutNFe a = pedido(35, 2025, kCNPJ, 1);
    QString xml;
    a.GerarXml(xml);
    // The Id is "ID", then cUF 35, year 25, the 14-digit CNPJ, model 55, the series padded to
    // "001", and both numbers padded to nine digits. That makes 2+2+2+14+2+3+9+9 = 43 characters.
    // GerarXml also cuts ano from 2025 to 25.
    EXPECT_EQ(a.Id, QStringLiteral("ID3525") + kCNPJ + QStringLiteral("55001000000010000000020"));
    EXPECT_EQ(a.Id.length(), 43);
    EXPECT_EQ(a.ano, 25);
    EXPECT_TRUE(xml.contains(QStringLiteral("<ano>25</ano><CNPJ>") + kCNPJ));

    // A two-digit year gives the same text as a four-digit one. Calling GerarXml again on the same
    // object also gives the same text.
    TinutNFe b = pedido(35, 25, kCNPJ, 1);
    QString xmlB;
    b.GerarXml(xmlB);
    EXPECT_EQ(xmlB, xml);
    QString denovo;
    a.GerarXml(denovo);
    EXPECT_EQ(denovo, xml);

    TinutNFe s = pedido(35, 2025, kCNPJ, 1234);
    s.GerarXml(xml);
    // With series 1234, the test expects the Id to hold only "123", while the XML keeps the full
    // 1234.
    EXPECT_TRUE(s.Id.contains(kCNPJ + QStringLiteral("55123000000010")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<serie>1234</serie>")));

    TinutNFe mt = pedido(51, 2025, kCPF, 1);
    mt.GerarXml(xml);
    // For cUF 51, the CPF is padded with "000" to 14 digits in the Id and written in a CPF
    // element. For cUF 35, the test expects no padding and the CPF written inside a CNPJ element.
    EXPECT_EQ(mt.Id, QStringLiteral("ID5125000") + kCPF + QStringLiteral("55001000000010000000020"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<CPF>") + kCPF + QStringLiteral("</CPF>")));
    TinutNFe sp = pedido(35, 2025, kCPF, 1);
    sp.GerarXml(xml);
    EXPECT_EQ(sp.Id, QStringLiteral("ID3525") + kCPF + QStringLiteral("55001000000010000000020"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<CNPJ>") + kCPF + QStringLiteral("</CNPJ>")));

    // The justification reads back as typed.
    TRetInutNFe volta;
    // The request text from sp is read by the answer reader. The escaped justification must come
    // back exactly as typed, and the series must read as 1.
    volta.TextoXml = xml;
    ASSERT_TRUE(volta.LerXml());
    EXPECT_EQ(volta.xJust, sp.xJust);
    EXPECT_EQ(volta.serie, 1);
}

TEST(RetInutNFe, ProcessedVoidingAndEmptyText)
{
    TRetInutNFe r;
    // A processed voiding has two infInut elements. The test expects every field to come from the
    // answer's element (Id "IDRET", cStat 102), not from the request's (Id "IDPEDIDO", cStat 0).
    // The CPF is stored in the CNPJ field.
    r.TextoXml = QStringLiteral("<ProcInutNFe") + NS + QStringLiteral(" versao=\"4.00\"><inutNFe versao=\"4.00\">"
                                                                       "<infInut Id=\"IDPEDIDO\"><cStat>0</cStat></infInut></inutNFe>"
                                                                       "<retInutNFe versao=\"4.00\"><infInut Id=\"IDRET\"><tpAmb>2</tpAmb><cStat>102</cStat>"
                                                                       "<cUF>35</cUF><ano>25</ano><CPF>12345678909</CPF><mod>55</mod><serie>1</serie>"
                                                                       "<nNFIni>10</nNFIni><nNFFin>20</nNFFin><nProt>135250000000009</nProt></infInut>"
                                                                       "</retInutNFe></ProcInutNFe>");
    ASSERT_TRUE(r.LerXml());
    EXPECT_EQ(r.Id, "IDRET");
    EXPECT_EQ(r.cStat, 102);
    EXPECT_EQ(r.CNPJ, kCPF);
    EXPECT_EQ(r.nNFFin, 20);
    EXPECT_EQ(r.versao, "4.00");
    TRetInutNFe vazio;
    // A reader that was never given text fails.
    EXPECT_FALSE(vazio.LerXml());
    // No element at all: nothing to read, and no failure either.
    vazio.TextoXml = QStringLiteral("<?xml version=\"1.0\"?>");
    EXPECT_TRUE(vazio.LerXml());
    vazio.TextoXml = QStringLiteral("<retInutNFe><infInut>");
    // Elements that are opened but never closed fail, even though the prolog-only text above
    // succeeds.
    EXPECT_FALSE(vazio.LerXml());
}

TEST(AdmCSCNFCe, RequestAndAnswer)
{
    // The consultation and new-code operations must write no dadosCsc block. Revocation must write
    // one, with idCsc padded to six digits and codigoCsc escaped. An id longer than six digits is
    // written in full.
    const struct
    {
        TdfIndOperacaoCSC op;
        int idCsc;
        const char *dados;
    } casos[] = {
        {ioConsultaCSC, 1, nullptr},
        {ioNovoCSC, 1, nullptr},
        {ioRevogaCSC, 1, "<dadosCsc><idCsc>000001</idCsc><codigoCsc>A&amp;B</codigoCsc></dadosCsc>"},
        {ioRevogaCSC, 1234567, "<idCsc>1234567</idCsc>"},
    };
    for (const auto &c : casos) {
        TAdmCSCNFCe a;
        a.versao = QStringLiteral("1.00");
        a.indOp = c.op;
        a.raizCNPJ = QStringLiteral("11222333");
        a.idCsc = c.idCsc;
        a.codigoCsc = QStringLiteral("A&B");
        QString xml;
        a.GerarXml(xml);
        SCOPED_TRACE(xml.toStdString());
        EXPECT_TRUE(xml.startsWith(QStringLiteral("<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                  "versao=\"1.00\"><tpAmb>2</tpAmb><indOp>")));
        // The presence of dadosCsc anywhere in the request must match exactly the rows that expect
        // it.
        EXPECT_EQ(xml.contains(QStringLiteral("dadosCsc")), c.dados != nullptr);
        if (c.dados) {
            EXPECT_TRUE(xml.contains(QLatin1StringView(c.dados)));
        }
    }

    // Each dadosCsc element becomes one list item, in order.
    TRetAdmCSCNFCe r;
    r.TextoXml = QStringLiteral("<retAdmCscNFCe versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat>"
                                "<dadosCsc><idCsc>1</idCsc><codigoCsc>AAA</codigoCsc></dadosCsc>"
                                "<dadosCsc><idCsc>2</idCsc><codigoCsc>BBB</codigoCsc></dadosCsc></retAdmCscNFCe>");
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.dadosCsc.Count(), 2);
    EXPECT_EQ(r.dadosCsc.Items(1).codigoCsc, "BBB");
    // This reader replaces its list on each read, so the count drops to 1. indOp 3 is expected to
    // map to ioRevogaCSC.
    r.TextoXml = QStringLiteral("<retAdmCscNFCe><indOp>3</indOp><dadosCsc><idCsc>7</idCsc></dadosCsc></retAdmCscNFCe>");
    ASSERT_TRUE(r.LerXml());
    ASSERT_EQ(r.dadosCsc.Count(), 1);
    EXPECT_EQ(r.indOp, ioRevogaCSC);
    // Text with no element reads as success and leaves the previous list untouched. Empty text is
    // the case that fails.
    r.TextoXml = QStringLiteral("sem elemento");
    EXPECT_TRUE(r.LerXml());
    EXPECT_EQ(r.dadosCsc.Count(), 1);
    r.TextoXml.clear();
    EXPECT_FALSE(r.LerXml());
}
