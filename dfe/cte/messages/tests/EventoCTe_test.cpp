// The CT-e event model and the writer of the event request: the derived
// values, the Id by layout, the golden text of every type, the conditions
// of the details, the offsets of the state whatever the machine's zone, the
// lengths the schemas take, and signed requests the official schemas and
// xmlsec1 accept.

#include "ApoioEventoCTe.h"
#include "platform/db/Exceptions.h"
#include "tests/support/QtPrinters.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <ctime>

using namespace cte;
using namespace eventocteteste;

namespace {

// The filled event of the type, changed by `ajustar`, written.
TInfEvento &escreverAjustado(TEventoCTe &w, TdfTpEvento tipo, const std::function<void(TInfEvento &)> &ajustar)
{
    // The fixture is filled before ajustar runs, so each adjustment overrides fixture values. A
    // failed generation is only recorded, and the event is returned anyway.
    TInfEvento &e = novoEvento(w, tipo);
    preencherDetalhe(e);
    ajustar(e);
    EXPECT_TRUE(w.GerarXml());
    return e;
}

TEST(EventoCTeModelo, DerivedValuesFollowTheStoredFields)
{
    const struct
    {
        int cOrgao;
        QString chCTe;
        int lido;
    } orgaos[] = {
        {0, chave(), 35},
        {0, QString(), 0},
        {91, chave(), 91},
        // A key with its prefix has no state code in front.
        {0, QStringLiteral("CTe") + chave(), 0},
    };
    for (const auto &c : orgaos) {
        TInfEvento e;
        e.setcOrgao(c.cOrgao);
        e.chCTe = c.chCTe;
        EXPECT_EQ(e.getcOrgao(), c.lido) << c.cOrgao << " " << c.chCTe.toStdString();
    }

    TInfEvento e;
    // A new event starts at sequence 0. The fixtures use 1.
    EXPECT_EQ(e.nSeqEvento, 0);
    const struct
    {
        TdfTpEvento tipo;
        const char *codigo;
        const char *descricao;
    } tipos[] = {
        {teCCe, "110110", "Carta de Correcao"},
        {teCancelamento, "110111", "Cancelamento"},
        {teManifDestDesconhecimento, "210220", "Resultonhecimento da Operacao"},
        {teAutCteComplementar, "240130", "Autorizado CTe Complemetnar"},
        {teRegistroPassagem, "310620", "Registro de Passagem"},
        {teVinculoPagamento, "110300", "Vinculacao do Pagamento"},
        {teCancVinculoPgto, "110301", "Cancelamento da vinculacao do pagamento"},
        {teNaoMapeado, "-99999", ""},
        {teImobilizacaoItem, "211130", ""},
    };
    for (const auto &t : tipos) {
        e.tpEvento = t.tipo;
        // TipoEvento returns the numeric code as text. Unmapped types still get a code, and
        // DescEvento returns an empty text for them.
        EXPECT_EQ(e.TipoEvento(), QLatin1StringView(t.codigo)) << t.codigo;
        EXPECT_EQ(e.DescEvento(), QLatin1StringView(t.descricao)) << t.codigo;
    }
}

TEST(EventoCTeModelo, ConditionsOfUseAreAlwaysTheFixedText)
{
    TDetEvento d;
    const QString fixo = TDetEvento::CondicaoUsoCTe();
    // The fixed conditions text is 572 characters long.
    EXPECT_EQ(fixo.size(), 572);
    EXPECT_TRUE(fixo.startsWith(QStringLiteral("A Carta de Correcao e disciplinada pelo Art. 58-B")));
    EXPECT_TRUE(fixo.endsWith(QStringLiteral(";III - a data de emissao ou de saida.")));
    EXPECT_EQ(d.getxCondUso(), fixo);
    // The setter has no effect: an empty text and an arbitrary one both read back as the fixed
    // text.
    for (const QString &texto : {QString(), QStringLiteral("Outro texto qualquer")}) {
        d.setxCondUso(texto);
        EXPECT_EQ(d.getxCondUso(), fixo);
    }
    EXPECT_TRUE(d.infCorrecao.IsEmpty());
    EXPECT_TRUE(d.infGTV.IsEmpty());
    EXPECT_TRUE(d.infEntrega.IsEmpty());
}

// The CT-e component copies its events into the writer of each sending.
TEST(EventoCTeModelo, ACopiedEventHoldsItsOwnItems)
{
    TInfEvento original;
    original.tpEvento = teGTV;
    preencherDetalhe(original);
    // The copy must own its items. Changing a value and adding a GTV in the copy leaves the
    // original with one GTV and its first value.
    TInfEvento copia = original;
    copia.detEvento.infGTV[0]->infEspecie[0]->vEspecie = kv::DecimalFixo(1);
    copia.detEvento.infGTV.New();
    EXPECT_EQ(original.detEvento.infGTV.Count(), 1);
    EXPECT_EQ(original.detEvento.infGTV[0]->infEspecie[0]->vEspecie, kv::DecimalFixo(50000));
    EXPECT_EQ(copia.detEvento.infGTV[0]->infEspecie.Count(), 2);
    EXPECT_EQ(copia.detEvento.infGTV[0]->rem.xNome, QStringLiteral("Banco Remetente SA"));
}

TEST(EventoCTeId, TheIdFollowsTheLayout)
{
    const QString k = chave();
    // A 40-character key gives an Id of 8 + 40 + 3 = 51 characters instead of 55. The Id is still
    // written, with an invalid-Id alert.
    const QString curta = k.left(40);
    const struct
    {
        const char *versao;
        QString chCTe;
        int seq;
        QString id;
        // The alert expected, or none.
        const char *alerta;
        // The version written on the root and on detEvento is the one requested, even for the
        // unknown 9.99.
        const char *versaoEscrita;
    } casos[] = {
        {"4.00", k, 1, QStringLiteral("ID110110") + k + QStringLiteral("001"), nullptr, "4.00"},
        {"3.00", k, 1, QStringLiteral("ID110110") + k + QStringLiteral("01"), nullptr, "3.00"},
        {"4.00", QStringLiteral("CTe") + k, 1, QStringLiteral("ID110110") + k + QStringLiteral("001"),
         "ID:HP12/chCTe(Chave do DFe) - Tamanho maior que o máximo permitido", "4.00"},
        {"3.00", k, 100, QStringLiteral("ID110110") + k + QStringLiteral("100"),
         "ID:HP15/nSeqEvento() - Tamanho maior que o máximo permitido", "3.00"},
        {"9.99", k, 1, QStringLiteral("ID110110") + k + QStringLiteral("01"), nullptr, "9.99"},
        {"4.00", curta, 1, QStringLiteral("ID110110") + curta + QStringLiteral("001"),
         "ID:HP07/ID() - ID de Evento inválido", "4.00"},
    };
    // The Id is "ID", the code 110110, the key without its prefix and the sequence. The sequence
    // is padded to three digits in 4.00 and to two otherwise, so 3.00 and 9.99 give "01". Sequence
    // 100 in 3.00 is written in full, with a length alert.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.versao + std::string(" ") + c.chCTe.toStdString());
        TEventoCTe w;
        TInfEvento &e = novoEvento(w, teCCe, c.seq, QLatin1StringView(c.versao));
        e.chCTe = c.chCTe;
        preencherDetalhe(e);
        ASSERT_TRUE(w.GerarXml());
        EXPECT_EQ(e.Id, c.id);
        EXPECT_TRUE(w.Xml.contains(QStringLiteral("<infEvento Id=\"") + c.id + u'"'));
        // The key is written as given.
        EXPECT_TRUE(w.Xml.contains(QStringLiteral("<chCTe>") + c.chCTe + QStringLiteral("</chCTe>")));
        const QString versao = QLatin1StringView(c.versaoEscrita);
        EXPECT_TRUE(w.Xml.contains(QStringLiteral(" versao=\"") + versao + u'"'));
        EXPECT_TRUE(w.Xml.contains(QStringLiteral("<detEvento versaoEvento=\"") + versao + u'"'));
        if (c.alerta)
            EXPECT_TRUE(temAlerta(w, QString::fromUtf8(c.alerta))) << w.ListaDeAlertas.join(u'\n').toStdString();
        else
            EXPECT_EQ(w.ListaDeAlertas, QStringList());
    }
}

// One golden text per type: the writer's output of the fixtures, with
// every element, length and code read against the layout.
TEST(EventoCTeGolden, EachTypeWritesItsDetail)
{
    // Each type writes without alerts on a single line and must match "evento-<element>.xml"
    // exactly.
    for (const TipoComDetalhe &t : kTipos) {
        TEventoCTe w;
        const QString xml = escrever(w, t.tipo);
        SCOPED_TRACE(t.elemento);
        EXPECT_EQ(w.ListaDeAlertas, QStringList());
        EXPECT_FALSE(xml.contains(u'\n') || xml.contains(u'\r'));
        conferirGolden(QStringLiteral("evento-%1.xml").arg(QLatin1StringView(t.elemento)), xml);
    }
    // A type without a detail of its own.
    TEventoCTe w;
    // teCTeCancelado has no case in preencherDetalhe, yet detEvento is still written with its
    // version attribute.
    const QString xml = escrever(w, teCTeCancelado);
    EXPECT_TRUE(xml.contains(QStringLiteral("<tpEvento>610601</tpEvento><nSeqEvento>1</nSeqEvento>"
                                            "<detEvento versaoEvento=\"4.00\"></detEvento></infEvento>")))
        << xml.toStdString();
}

TEST(EventoCTeEscrita, OnlyTheFirstEventIsWrittenAndAnEmptyListRaises)
{
    TEventoCTe w;
    preencherDetalhe(novoEvento(w, teCancelamento));
    TInfEvento &segundo = novoEvento(w, teCCe);
    // The second event gets another key and an unfilled detail, so any trace of it in the output
    // would be visible.
    segundo.chCTe = chave(QStringLiteral("35"), 57, kCNPJ, 999);
    ASSERT_TRUE(w.GerarXml());
    EXPECT_EQ(w.Xml.count(QStringLiteral("<infEvento")), 1);
    EXPECT_TRUE(w.Xml.contains(QStringLiteral("<evCancCTe>")));
    // The second event's Id is never computed, which shows the writer did not touch it.
    EXPECT_TRUE(segundo.Id.isEmpty());

    const QString anterior = w.Xml;
    w.Evento.Clear();
    // An empty list raises EListError, and Xml keeps the text of the previous generation.
    EXPECT_THROW(w.GerarXml(), EListError);
    EXPECT_EQ(w.Xml, anterior);
}

TEST(EventoCTeEscrita, ConditionalElementsOfTheDetails)
{
    const QString k = chave();
    const struct
    {
        const char *caso;
        TdfTpEvento tipo;
        std::function<void(TInfEvento &)> ajustar;
        // Fragments in contem must appear in the output and those in naoContem must not. Every
        // case must also write without alerts.
        std::vector<const char *> contem;
        std::vector<const char *> naoContem;
    } casos[] = {
        {"item não informado", teCCe, [](TInfEvento &e) { e.detEvento.infCorrecao[1]->nroItemAlterado = 0; },
         {}, {"<nroItemAlterado>"}},
        {"item 3", teCCe, [](TInfEvento &) {}, {"<nroItemAlterado>03</nroItemAlterado>"}, {}},
        {"motivo 1 sem justificativa", teInsucessoEntregaCTe,
         [](TInfEvento &e) { e.detEvento.tpMotivo = tmoRecebedorNaoEncontrado; },
         {"<tpMotivo>1</tpMotivo><latitude>"}, {"<xJustMotivo>"}},
        {"motivo 4 justificado", teInsucessoEntregaCTe, [](TInfEvento &) {},
         {"<tpMotivo>4</tpMotivo><xJustMotivo>Destinatario mudou de endereco</xJustMotivo>"}, {}},
        {"tentativa 0", teInsucessoEntregaCTe, [](TInfEvento &e) { e.detEvento.nTentativa = 0; }, {},
         {"<nTentativa>"}},
        {"IE com máscara", teEPEC, [](TInfEvento &) {}, {"<IE>110042490114</IE>"}, {}},
        {"isento com brancos", teEPEC, [](TInfEvento &e) { e.detEvento.IE = QStringLiteral("  ISENTO "); },
         {"<IE>ISENTO</IE>"}, {}},
        {"tomador sem IE", teEPEC, [](TInfEvento &e) { e.detEvento.IE.clear(); },
         {"<CNPJ>11444777000161</CNPJ></toma4>"}, {"<IE>"}},
        {"tomador pessoa", teEPEC, [](TInfEvento &e) { e.detEvento.CNPJCPF = QStringLiteral("123.456.789-09"); },
         {"<CPF>12345678909</CPF>"}, {}},
        {"autor vazio", teCancelamento, [](TInfEvento &e) { e.CNPJ.clear(); }, {"<CNPJ>11222333000181</CNPJ>"}, {}},
        {"autor pessoa", teCancelamento, [](TInfEvento &e) { e.CNPJ = QStringLiteral("12345678909"); },
         {"<CPF>12345678909</CPF><chCTe>"}, {"<CNPJ>"}},
        {"pagamento", teVinculoPagamento, [](TInfEvento &) {},
         {"<pgto nPag=\"1\" idTransacao=\"E60701190202503101430a1b2C3d\"><tpMeioPgto>17</tpMeioPgto>"
          "<CNPJReceb>11222333000181</CNPJReceb><CNPJBasePSP>60701190</CNPJBasePSP></pgto>"},
         {}},
    };
    // Cases covered: item 3 is written "03" and item 0 is omitted; motive 1 drops the
    // justification and tentativa 0 drops nTentativa. The IE loses its mask and surrounding
    // blanks, an empty IE drops the tag, and a masked CPF becomes digits. An empty author falls
    // back to the CNPJ inside the key, and an 11-digit author is written as CPF.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TEventoCTe w;
        escreverAjustado(w, c.tipo, c.ajustar);
        for (const char *trecho : c.contem)
            EXPECT_TRUE(w.Xml.contains(QString::fromUtf8(trecho))) << trecho << "\n" << w.Xml.toStdString();
        for (const char *trecho : c.naoContem)
            EXPECT_FALSE(w.Xml.contains(QString::fromUtf8(trecho))) << trecho;
        EXPECT_EQ(w.ListaDeAlertas, QStringList());
    }
}

TEST(EventoCTeEscrita, EpecOfLayout200HasTheOldTakerGroup)
{
    TEventoCTe w;
    // In layout 2.00 the taker goes in toma04. tmDestinatario is written as 3 and road transport
    // as modal 01.
    const QString xml = escrever(w, teEPEC, QStringLiteral("2.00"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<toma04><toma>3</toma><UF>SP</UF><CNPJ>11444777000161</CNPJ>"
                                            "<IE>110042490114</IE></toma04><modal>01</modal><UFIni>SP</UFIni>"
                                            "<UFFim>RJ</UFFim></evEPECCTe>")))
        << xml.toStdString();
    EXPECT_TRUE(xml.contains(QStringLiteral("<nSeqEvento>1</nSeqEvento>")));
}

// Event times carry the offset of the event's state at that moment, from
// its own zone, whatever the machine's zone is.
TEST(EventoCTeEscrita, TimesTakeTheOffsetOfTheStateNotOfTheMachine)
{
    // TZ is saved so it can be restored after trying each zone.
    const QByteArray antes = qgetenv("TZ");
    const struct
    {
        int cOrgao;
        QDateTime momento;
        // Expected text. cOrgao 0 takes state 35 from the key and gives -03:00, while 51 and 13
        // give -04:00. For 91, the earlier year's January instant gives -02:00.
        const char *dhEvento;
    } casos[] = {
        {0, momento(10, 14, 30), "2025-03-10T14:30:00-03:00"},
        {91, QDateTime(QDate(2015, 1, 15), QTime(9, 0)), "2015-01-15T09:00:00-02:00"},
        {51, momento(10, 14, 30), "2025-03-10T14:30:00-04:00"},
        {13, momento(10, 14, 30), "2025-03-10T14:30:00-04:00"},
    };
    for (const char *zona : {"Asia/Tokyo", "UTC", "America/Sao_Paulo"}) {
        qputenv("TZ", zona);
        // tzset makes the C library reread TZ, so each pass really runs under another machine
        // zone.
        tzset();
        for (const auto &c : casos) {
            SCOPED_TRACE(std::string(zona) + " " + std::to_string(c.cOrgao));
            TEventoCTe w;
            TInfEvento &e = novoEvento(w, teComprEntrega);
            preencherDetalhe(e);
            // setcOrgao runs after the fixture, so it replaces the state derived from the key.
            e.setcOrgao(c.cOrgao);
            e.dhEvento = c.momento;
            ASSERT_TRUE(w.GerarXml());
            EXPECT_TRUE(w.Xml.contains(QStringLiteral("<dhEvento>%1</dhEvento>").arg(QLatin1StringView(c.dhEvento))))
                << w.Xml.toStdString();
            // The delivery's own times follow the state of the detail.
            EXPECT_TRUE(w.Xml.contains(QStringLiteral("<dhEntrega>2025-03-11T15:00:00-03:00</dhEntrega>")));
        }
        // A detail without a state takes the event's.
        TEventoCTe w;
        TInfEvento &e = novoEvento(w, teComprEntrega);
        preencherDetalhe(e);
        e.setcOrgao(51);
        // With the detail's UF cleared, dhEntrega takes the event's state 51 and is written with
        // -04:00 instead of the -03:00 of SP.
        e.detEvento.UF.clear();
        ASSERT_TRUE(w.GerarXml());
        EXPECT_TRUE(w.Xml.contains(QStringLiteral("<dhEntrega>2025-03-11T15:00:00-04:00</dhEntrega>")))
            << w.Xml.toStdString();
    }
    // A null value means TZ was unset before the test, so it is unset again rather than set to
    // empty.
    if (antes.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", antes);
    tzset();
}

// A length the schema accepts draws no alert, and one it refuses draws
// one, also where the layout's own table says otherwise.
TEST(EventoCTeEscrita, LengthAlertsAgreeWithTheSchemas)
{
    const QString maior = QStringLiteral("Tamanho maior que o máximo permitido");
    const QString menor = QStringLiteral("Tamanho menor que o mínimo permitido");
    const struct
    {
        const char *caso;
        TdfTpEvento tipo;
        std::function<void(TInfEvento &)> ajustar;
        // An empty alert means none is expected. Otherwise exactly one alert must appear, and it
        // must contain this text.
        QString alerta;
    } casos[] = {
        {"protocolo curto da desistência", teCancPrestDesacordo,
         [](TInfEvento &e) { e.detEvento.nProt = QStringLiteral("1352500"); }, QStringLiteral("/nProtEvPrestDes(")},
        {"GTV de número e id curtos", teGTV,
         [](TInfEvento &e) {
             e.detEvento.infGTV[0]->nDoc = QStringLiteral("12");
             e.detEvento.infGTV[0]->id = QStringLiteral("A7");
             e.detEvento.infGTV[0]->serie = QStringLiteral("12");
         },
         QString()},
        {"justificativa de 15", teInsucessoEntregaCTe,
         [](TInfEvento &e) { e.detEvento.xJustMotivo = QStringLiteral("Portao fechado."); }, QString()},
        {"justificativa de 14", teInsucessoEntregaCTe,
         [](TInfEvento &e) { e.detEvento.xJustMotivo = QStringLiteral("Portao fechado"); }, menor},
        {"justificativa de 256", teInsucessoEntregaCTe,
         [](TInfEvento &e) { e.detEvento.xJustMotivo = QString(256, u'x'); }, QString()},
        {"documento de 44 dígitos", teMultiModal,
         [](TInfEvento &e) { e.detEvento.nDoc = chave(); }, QString()},
        {"sequência 100 no leiaute 4.00", teCancelamento, [](TInfEvento &e) { e.nSeqEvento = 100; }, QString()},
        {"sequência 1000 no leiaute 4.00", teCancelamento, [](TInfEvento &e) { e.nSeqEvento = 1000; }, maior},
        {"carta sem correção", teCCe, [](TInfEvento &e) { e.detEvento.infCorrecao.Clear(); },
         QStringLiteral("ID:#1/infCorrecao() - Nenhum valor informado")},
        {"GTV sem espécie", teGTV, [](TInfEvento &e) { e.detEvento.infGTV[0]->infEspecie.Clear(); },
         QStringLiteral("ID:EP11/infEspecie() - Nenhum valor informado")},
    };
    // A 7-character protocol is alerted. Short GTV values, a 15-character or 256-character
    // justification and a 44-digit nDoc are accepted, while 14 characters are too short. Sequence
    // 100 passes in 4.00 and 1000 does not. Empty correction or species lists alert as missing
    // values.
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TEventoCTe w;
        escreverAjustado(w, c.tipo, c.ajustar);
        if (c.alerta.isEmpty()) {
            EXPECT_EQ(w.ListaDeAlertas, QStringList());
        } else {
            EXPECT_EQ(w.ListaDeAlertas.size(), 1) << w.ListaDeAlertas.join(u'\n').toStdString();
            EXPECT_TRUE(temAlerta(w, c.alerta)) << w.ListaDeAlertas.join(u'\n').toStdString();
        }
    }
}

TEST(EventoCTeEscrita, InvalidValuesAreWrittenAndAlerted)
{
    TEventoCTe w;
    TInfEvento &e = novoEvento(w, teEPEC);
    preencherDetalhe(e);
    // The CNPJ differs only in its last digit, so the check digit fails.
    e.CNPJ = QStringLiteral("11222333000182");
    // Another check digit.
    e.chCTe = chave().left(43) + QString::number((chave().right(1).toInt() + 1) % 10);
    e.detEvento.UF = QStringLiteral("XX");
    e.detEvento.UFFim = QStringLiteral("ZZ");
    e.detEvento.IE = QStringLiteral("123");
    ASSERT_TRUE(w.GerarXml());
    for (const char *alerta : {"ID:HP10/CNPJ(CNPJ(MF)) - Conteúdo inválido", "ID:HP12/chCTe() - Chave de CT-e inválida",
                               "ID:EP10/UF(Sigla da UF) - Conteúdo inválido",
                               "ID:EP16/UFFim(Sigla da UF) - Conteúdo inválido",
                               "ID:EP13/IE(Inscrição Estadual) - Conteúdo inválido"})
        EXPECT_TRUE(temAlerta(w, QString::fromUtf8(alerta))) << alerta << "\n"
                                                             << w.ListaDeAlertas.join(u'\n').toStdString();
    // Values that drew alerts are still written as given.
    EXPECT_TRUE(w.Xml.contains(QStringLiteral("<UFFim>ZZ</UFFim>")));

    // More delivered keys than the layout allows are all written.
    TEventoCTe muitos;
    TInfEvento &ce = novoEvento(muitos, teComprEntrega);
    preencherDetalhe(ce);
    // The fixture brings two keys, and the loop adds identical ones up to 2001. Duplicates are
    // accepted, and exceeding the maximum of 2000 draws a single alert.
    while (ce.detEvento.infEntrega.Count() < 2001)
        ce.detEvento.infEntrega.New()->chNFe = chave(QStringLiteral("35"), 55);
    ASSERT_TRUE(muitos.GerarXml());
    EXPECT_EQ(muitos.Xml.count(QStringLiteral("<infEntrega>")), 2001);
    EXPECT_EQ(muitos.ListaDeAlertas,
              QStringList{QStringLiteral("TAG:%TAGNIVEL% ID:#1/infEntrega() - Número de ocorrências maior que o máximo "
                                         "permitido - Máximo 2000.")});
}

TEST(EventoCTeEscrita, TextsAreEscapedOnce)
{
    TEventoCTe w;
    TInfEvento &e = novoEvento(w, teCancelamento);
    preencherDetalhe(e);
    e.detEvento.xJust = QStringLiteral("Frete <duplicado> & cobrado \"duas\" vezes");
    ASSERT_TRUE(w.GerarXml());
    // <, > and & are escaped once each; double quotes in element text stay as they are.
    EXPECT_TRUE(w.Xml.contains(
        QStringLiteral("<xJust>Frete &lt;duplicado&gt; &amp; cobrado \"duas\" vezes</xJust>")))
        << w.Xml.toStdString();
}

TEST(EventoCTeEscrita, TheCallersOptionsReachTheTexts)
{
    for (const bool retirar : {true, false}) {
        TEventoCTe w;
        TInfEvento &e = novoEvento(w, teCancelamento);
        preencherDetalhe(e);
        e.detEvento.xJust = QStringLiteral("Serviço não prestado ao tomador");
        // RetirarAcentos is set on the writer's options after filling, and it still applies to
        // texts already stored.
        w.Opcoes()->RetirarAcentos = retirar;
        ASSERT_TRUE(w.GerarXml());
        EXPECT_TRUE(w.Xml.contains(retirar ? QStringLiteral("<xJust>Servico nao prestado ao tomador</xJust>")
                                           : QStringLiteral("<xJust>Serviço não prestado ao tomador</xJust>")))
            << w.Xml.toStdString();
    }
}

// Each 4.00 request, signed over infEvento, is what the event schema and
// the schema of its detail accept, and its signature verifies.
TEST(EventoCTeAssinado, SignedRequestsOfLayout400AreValid)
{
    Assinante assinante;
    for (const TipoComDetalhe &t : kTipos) {
        SCOPED_TRACE(t.elemento);
        TEventoCTe w;
        const QString assinado = assinante.assinar(escrever(w, t.tipo));
        const QString pacote = QLatin1StringView(t.pacote);
        // The whole signed request is validated against the package's event schema.
        EXPECT_EQ(errosDeSchema(assinado, pacote, QStringLiteral("eventoCTe_v4.00.xsd")), QStringList());

        const QString elemento = QLatin1StringView(t.elemento);
        // The written text has no line breaks, so the greedy .* spans from the detail's opening
        // tag to its closing tag.
        const QRegularExpression re(QStringLiteral("<%1>.*</%1>").arg(elemento));
        QString detalhe = re.match(assinado).captured(0);
        ASSERT_FALSE(detalhe.isEmpty());
        // The first elemento.size() + 2 characters are "<element>". They are replaced with an
        // opening tag that declares the namespace, so the extracted detail validates on its own.
        detalhe.replace(0, elemento.size() + 2,
                        QStringLiteral("<%1 xmlns=\"%2\">").arg(elemento, kNamespace));
        const QString xsd = elemento == u"evCancPrestDesacordo" ? QStringLiteral("evCancPrestDesacordo_v4.00.xsd")
                                                                 : elemento + QStringLiteral("_v4.00.xsd");
        EXPECT_EQ(errosDeSchema(detalhe, pacote, xsd), QStringList());

        QString saida;
        // The verifier's output is kept so a rejected signature shows why.
        EXPECT_TRUE(certteste::xmlsecAceita(assinado, QStringLiteral("infEvento"), &saida)) << saida.toStdString();
    }
}

} // namespace
