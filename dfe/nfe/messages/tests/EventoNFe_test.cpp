// The event batch writer: Ids, the batch rules, the author's document, the
// time zone of dhEvento, the detail layouts, and signed events checked
// against the official schemas.

#include "ApoioMensagens.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "platform/util/FusoHorario.h"
#include "tests/support/QtPrinters.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace msgteste;

namespace {

// A failed generation is a non-fatal failure. The generated text is returned either way, so the
// test can go on checking it.
QString gerar(TEventoNFe &lote)
{
    EXPECT_TRUE(lote.GerarXml());
    return lote.XmlGerado;
}

// True when any alert contains the given text. The match is on part of the alert, so a code such
// as HP07 together with its message is enough.
bool temAlerta(const TEventoNFe &lote, const QString &trecho)
{
    for (const QString &a : lote.ListaDeAlertas)
        if (a.contains(trecho))
            return true;
    return false;
}

} // namespace

// The Id is ID, the six-digit type, the 44-digit key and the sequence in at least two digits.
// Sequence 1 gives 2 + 6 + 44 + 2 = 54 characters and sequence 100 gives 55. A key cut to 40
// digits gives 50 characters and an HP07 alert.
TEST(EventoNFeId, LengthsAndAlertBySequence)
{
    const QString k = chave();
    const struct
    {
        QString chNFe;
        int seq;
        int tamanho;
        bool alerta;
    } casos[] = {
        {k, 1, 54, false},
        {k, 100, 55, false},
        {k.left(40), 1, 50, true},
    };
    for (const auto &c : casos) {
        TEventoNFe lote;
        preparar(lote);
        TInfEventoCollectionItem &e = novoEvento(lote, teCancelamento, c.chNFe, c.seq);
        gerar(lote);
        SCOPED_TRACE(c.seq);
        // The Id is filled in on the event during generation, so it is read from e only after
        // gerar.
        EXPECT_EQ(e.InfEvento.Id.length(), c.tamanho);
        EXPECT_EQ(temAlerta(lote, QStringLiteral("ID:HP07/ID() - ID de Evento inválido")), c.alerta);
    }
    // The Id of a cancellation composed apart from the writer.
    TEventoNFe lote;
    preparar(lote);
    TInfEventoCollectionItem &e = novoEvento(lote, teCancelamento, k, 1);
    const QString xml = gerar(lote);
    // The Id is type 110111, then the key, then sequence 01, both on the event and in the written
    // attribute.
    EXPECT_EQ(e.InfEvento.Id, QStringLiteral("ID110111") + k + QStringLiteral("01"));
    EXPECT_TRUE(xml.contains(QStringLiteral("<infEvento Id=\"ID110111") + k + QStringLiteral("01\">")));
}

TEST(EventoNFeLote, EmptyBatchTwentyOneEventsAndNoLineBreaks)
{
    TEventoNFe vazio;
    preparar(vazio);
    // An empty batch writes only the root and idLote, with no evento element.
    EXPECT_EQ(gerar(vazio), QStringLiteral("<envEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                           "versao=\"1.00\"><idLote>1</idLote></envEvento>"));

    TEventoNFe lote;
    preparar(lote);
    for (int i = 1; i <= 21; ++i) {
        TInfEventoCollectionItem &e = novoEvento(lote, teCCe, chave(), i);
        // Each correction mixes a CRLF with a bare LF, and both must be gone from the output.
        e.InfEvento.detEvento.xCorrecao = QStringLiteral("Linha um\r\ncorrigida na nota\nnumero ") + QString::number(i);
        e.InfEvento.detEvento.setxCondUso(QString());
    }
    const QString xml = gerar(lote);
    EXPECT_EQ(xml.count(QStringLiteral("<evento ")), 21);
    const QString maximo = QStringLiteral("Número de ocorrências maior que o máximo permitido - Máximo 20");
    // Exactly one alert for the whole batch, not one for each event beyond the twentieth.
    EXPECT_EQ(lote.ListaDeAlertas.filter(maximo).size(), 1) << lote.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_FALSE(xml.contains(QLatin1Char('\n')));
    EXPECT_FALSE(xml.contains(QLatin1Char('\r')));
    // An empty condition takes the standard text.
    EXPECT_TRUE(xml.contains(QStringLiteral("<xCondUso>") + TDetEvento::CondicaoUsoPadrao() + QStringLiteral("</xCondUso>")));
}

TEST(EventoNFeInfEvento, OrgaoAndTimeZoneOfTheState)
{
    // São Paulo had no daylight saving in 2025; DF (for 90 and 91) shares
    // its zone, also in a former summer-time January.
    const struct
    {
        // With cOrgao 0, the state is taken from the key (35). Codes 90 and 91 are written as
        // given and use São Paulo's zone; 51 uses Cuiabá's zone.
        int cOrgao;
        QDateTime momento;
        const char *esperado;
    } casos[] = {
        {0, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), "<cOrgao>35</cOrgao>"},
        {90, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), "<cOrgao>90</cOrgao>"},
        {91, QDateTime(QDate(2015, 1, 15), QTime(9, 0)), "<cOrgao>91</cOrgao>"},
        {51, QDateTime(QDate(2025, 3, 10), QTime(14, 30)), "<cOrgao>51</cOrgao>"},
    };
    for (const auto &c : casos) {
        TEventoNFe lote;
        preparar(lote);
        TInfEventoCollectionItem &e = novoEvento(lote, teCancelamento);
        e.InfEvento.setcOrgao(c.cOrgao);
        e.InfEvento.dhEvento = c.momento;
        const QString xml = gerar(lote);
        // The expected offset is computed here apart from the writer, from the state's zone. The
        // wall-clock time stays as given and only the suffix depends on the zone.
        const QString zona = c.cOrgao == 51 ? QStringLiteral("America/Cuiaba") : QStringLiteral("America/Sao_Paulo");
        const int segundos = QTimeZone(zona.toLatin1()).offsetFromUtc(c.momento);
        const QString dh = c.momento.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + kv::formatarOffsetUTC(segundos);
        SCOPED_TRACE(c.cOrgao);
        EXPECT_TRUE(xml.contains(QLatin1StringView(c.esperado)));
        EXPECT_TRUE(xml.contains(QStringLiteral("<dhEvento>") + dh + QStringLiteral("</dhEvento>"))) << xml.toStdString();
    }
    // In January 2015 the zone used for 91 was on summer time, so 09:00 is written with -02:00
    // rather than -03:00.
    EXPECT_EQ(DataHoraEventoComFuso(QDateTime(QDate(2015, 1, 15), QTime(9, 0)), 91), "2015-01-15T09:00:00-02:00");
}

TEST(EventoNFeInfEvento, AuthorDocumentBySeriesAndType)
{
    // A 14-character issuer made of 000 and a CPF, placed in a key with series 920.
    const QString documento = QStringLiteral("000") + kCPF;
    const QString k920 = chave(QStringLiteral("35"), 920, 55, documento);
    const struct
    {
        // A cancellation writes the author as an 11-digit CPF, while the recipient's awareness
        // writes the same 14 characters as a CNPJ. An empty author falls back to the issuer in the
        // key, and punctuation is stripped from a CNPJ.
        TdfTpEvento tipo;
        QString cnpj;
        QString esperado;
    } casos[] = {
        {teCancelamento, documento, QStringLiteral("<CPF>") + kCPF + QStringLiteral("</CPF>")},
        {teManifDestCiencia, documento, QStringLiteral("<CNPJ>") + documento + QStringLiteral("</CNPJ>")},
        // An empty author takes the issuer of the key, under the same rule.
        {teCancelamento, QString(), QStringLiteral("<CPF>") + kCPF + QStringLiteral("</CPF>")},
        {teManifDestCiencia, QStringLiteral("11.222.333/0001-81"), QStringLiteral("<CNPJ>11222333000181</CNPJ>")},
    };
    for (const auto &c : casos) {
        TEventoNFe lote;
        preparar(lote);
        novoEvento(lote, c.tipo, k920).InfEvento.CNPJ = c.cnpj;
        const QString xml = gerar(lote);
        SCOPED_TRACE(c.esperado.toStdString());
        EXPECT_TRUE(xml.contains(c.esperado)) << xml.toStdString();
    }
}

TEST(EventoNFeDetalhe, LayoutsOfTheTypes)
{
    TEventoNFe lote;
    preparar(lote);
    // The confirmation carries a detail holding only its description, the delivery proof has no
    // detail at all, and the failed delivery carries a full detail.
    novoEvento(lote, teManifDestConfirmacao);
    novoEvento(lote, teComprEntrega);
    TDetEvento &falha = novoEvento(lote, teInsucessoEntregaNFe).InfEvento.detEvento;
    falha.cOrgaoAutor = 35;
    falha.verAplic = QStringLiteral("Kelvora 1");
    falha.nTentativa = 7;
    falha.tpMotivo = tmOutros;
    falha.xJustMotivo = QStringLiteral("Portaria fechada em horario comercial");
    falha.UF = QStringLiteral("SP");
    falha.dhTentativaEntrega = QDateTime(QDate(2025, 3, 10), QTime(8, 0));
    falha.dhHashTentativaEntrega = falha.dhTentativaEntrega;
    falha.hashTentativaEntrega = QStringLiteral("12345678901234567890");
    const QString xml = gerar(lote);

    // Splitting at each evento opening leaves the text before the first event at index 0, so the
    // three events sit at indexes 1 to 3.
    QStringList eventos = xml.split(QStringLiteral("<evento "));
    ASSERT_EQ(eventos.size(), 4);
    EXPECT_TRUE(eventos[1].contains(QStringLiteral(
        "<detEvento versao=\"1.00\"><descEvento>Confirmacao da Operacao</descEvento></detEvento>")));
    EXPECT_FALSE(eventos[2].contains(QStringLiteral("detEvento")));
    // The attempt number is padded to three digits, and tmOutros is written as code 4.
    EXPECT_TRUE(eventos[3].contains(QStringLiteral("<nTentativa>007</nTentativa><tpMotivo>4</tpMotivo>"
                                                   "<xJustMotivo>Portaria fechada em horario comercial</xJustMotivo>")))
        << eventos[3].toStdString();
    // The local attempt time gets -03:00, the March 2025 offset of the key's state 35.
    EXPECT_TRUE(eventos[3].contains(QStringLiteral("<dhTentativaEntrega>2025-03-10T08:00:00-03:00<")));
}

TEST(EventoNFeDetalhe, EpecOfAnNFCeWithoutRecipientAndAccentSwitch)
{
    TEventoNFe lote;
    preparar(lote);
    // An EPEC on a model 65 key, with no recipient set.
    TDetEvento &epec = novoEvento(lote, teEPECNFe, chave(QStringLiteral("35"), 1, 65)).InfEvento.detEvento;
    epec.cOrgaoAutor = 35;
    epec.verAplic = QStringLiteral("Kelvora 1");
    epec.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
    epec.IE = QStringLiteral("110042490114");
    epec.vNF = 100;
    epec.vICMS = 18;
    // The correction before the interested-party event loses its accents,
    // the one after it keeps them: the switch outlives the event.
    TDetEvento &antes = novoEvento(lote, teCCe).InfEvento.detEvento;
    antes.xCorrecao = QStringLiteral("Endereço de entrega corrigido");
    novoEvento(lote, teAtorInteressadoNFe).InfEvento.detEvento.autXML.New().CNPJCPF = kCNPJ;
    TDetEvento &depois = novoEvento(lote, teCCe, chave(), 2).InfEvento.detEvento;
    depois.xCorrecao = QStringLiteral("Endereço de entrega corrigido");
    const QString xml = gerar(lote);
    const QStringList eventos = xml.split(QStringLiteral("<evento "));
    // No dest group is written for an empty recipient. The values follow IE directly, each with
    // two decimals.
    EXPECT_FALSE(eventos[1].contains(QStringLiteral("<dest>")));
    EXPECT_TRUE(eventos[1].contains(QStringLiteral("<IE>110042490114</IE><vNF>100.00</vNF><vICMS>18.00</vICMS>"
                                                   "</detEvento>")))
        << eventos[1].toStdString();
    EXPECT_TRUE(eventos[2].contains(QStringLiteral("Endereco de entrega")));
    EXPECT_TRUE(eventos[4].contains(QStringLiteral("Endereço de entrega")));
    TEventoNFe seguinte;
    // A batch created afterwards still starts with accent removal turned on.
    EXPECT_TRUE(seguinte.Opcoes()->RetirarAcentos);
}

TEST(EventoNFeVocabulario, EveryCodeReadsBackWithItsDescription)
{
    const struct
    {
        const char *codigo;
        const char *descricao;
    } tabela[] = {
        {"110110", "Carta de Correcao"}, {"110111", "Cancelamento"},
        {"110112", "Cancelamento por substituicao"}, {"110130", "Comprovante de Entrega da NF-e"},
        {"110131", "Cancelamento Comprovante de Entrega da NF-e"}, {"110140", "EPEC"},
        {"110150", "Ator interessado na NF-e"}, {"110180", "Comprovante de Entrega do CT-e"},
        {"110192", "Insucesso na Entrega da NF-e"}, {"110193", "Cancelamento Insucesso na Entrega da NF-e"},
        {"110750", "ECONF"}, {"110751", "Cancelamento Conciliação Financeira"},
        {"110001", "Cancelamento de Evento"}, {"111500", "Pedido de Prorrogacao"},
        {"111501", "Pedido de Prorrogacao"}, {"111502", "Cancelamento de Pedido de Prorrogacao"},
        {"111503", "Cancelamento de Pedido de Prorrogacao"},
        {"112110", "Informação de efetivo pagamento integral para liberar crédito presumido do adquirente"},
        {"112120", "Importação em ALC/ZFM não convertida em isenção"},
        {"112130", "Perecimento, perda, roubo ou furto durante o transporte contratado pelo fornecedor"},
        {"112140", "Fornecimento não realizado com pagamento antecipado"},
        {"112150", "Atualização da Data de Previsão de Entrega"}, {"210200", "Confirmacao da Operacao"},
        {"210210", "Ciencia da Operacao"}, {"210220", "Desconhecimento da Operacao"},
        {"210240", "Operacao nao Realizada"}, {"211110", "Solicitação de Apropriação de crédito presumido"},
        {"211124", "Perecimento, perda, roubo ou furto durante o transporte contratado pelo adquirente"},
        {"211128", "Aceite de débito na apuração por emissão de nota de crédito"},
        {"211130", "Imobilização de Item"}, {"211140", "Solicitação de Apropriação de Crédito de Combustível"},
        {"211150",
         "Solicitação de Apropriação de Crédito para bens e serviços que dependem de atividade do adquirente"},
        {"212110", "Manifestação sobre Pedido de Transferência de Crédito de IBS em Operação de Sucessão"},
        {"212120", "Manifestação sobre Pedido de Transferência de Crédito de CBS em Operação de Sucessão"},
        {"610600", "CT-e Autorizado para NF-e"}, {"610601", "CT-e Cancelado"}, {"610610", "MDF-e Autorizado"},
        {"610500", "Registro de Passagem NF-e"}, {"990900", "Vistoria SUFRAMA"},
        {"990910", "Confirmacao de Internalizacao da Mercadoria na SUFRAMA"}, {"610614", ""}, {"790700", "Averbação para Exportação"},
        {"610554", ""}, {"610510", ""}, {"610615", ""}, {"610130", ""}, {"610131", ""}, {"610514", ""},
        {"510630", ""}, {"-99999", ""},
    };
    // Each code parses except -99999, which still reads back as its own code. Codes whose
    // description is empty are accepted but produce no text.
    for (const auto &linha : tabela) {
        const QString codigo = QLatin1StringView(linha.codigo);
        bool ok = false;
        TInfEvento ev;
        ev.tpEvento = StrToTipoEvento(ok, codigo);
        SCOPED_TRACE(linha.codigo);
        EXPECT_TRUE(ok || codigo == u"-99999");
        EXPECT_EQ(ev.TipoEvento(), codigo);
        EXPECT_EQ(ev.DescEvento(), QString::fromUtf8(linha.descricao));
    }
}

namespace {

// One signer, with the company certificate, OpenSSL and libxml2, serves every schema check below.
class EventoNFeSchema : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_ssl.SetSSLCryptLib(cryOpenSSL);
        m_ssl.SetSSLXmlSignLib(xsLibXml2);
        m_ssl.SetArquivoPFX(certteste::empresa().pfx);
        m_ssl.SetSenha(certteste::senha());
    }

    // The batch of one event, signed on its infEvento, checked against the
    // batch schema of the type.
    QStringList erros(TEventoNFe &lote, const char *xsd)
    {
        // The batch is generated and signed on infEvento, and it must carry a signature value
        // before it is checked against the given schema.
        const QString assinado = m_ssl.Assinar(gerar(lote), QStringLiteral("evento"), QStringLiteral("infEvento"));
        EXPECT_TRUE(assinado.contains(QStringLiteral("<SignatureValue>")));
        return nfeteste::errosDeSchema(assinado, QString::fromLatin1(xsd));
    }

    void conferir(TEventoNFe &lote, const char *xsd)
    {
        const QStringList e = erros(lote, xsd);
        // The check passes when the schema raises no error; otherwise the errors are listed.
        EXPECT_TRUE(e.isEmpty()) << xsd << ": " << e.join(u'\n').toStdString();
    }

    TDFeSSL m_ssl;
};

} // namespace

TEST_F(EventoNFeSchema, SignedEventsOfTheMainTypesAreValid)
{
    {
        TEventoNFe lote;
        // A cancellation carries the protocol number and a justification.
        TDetEvento &d = novoEvento(preparar(lote), teCancelamento).InfEvento.detEvento;
        d.nProt = QStringLiteral("135250000012345");
        d.xJust = QStringLiteral("Pedido cancelado pelo cliente antes da entrega");
        conferir(lote, "envEventoCancNFe_v1.00.xsd");
    }
    {
        TEventoNFe lote;
        TDetEvento &d = novoEvento(preparar(lote), teCCe).InfEvento.detEvento;
        d.xCorrecao = QStringLiteral("Correcao do endereco de entrega");
        d.setxCondUso(QString());
        conferir(lote, "envCCe_v1.00.xsd");
    }
    // The EPEC is written for both models, and both are checked against the same NF-e schema.
    for (int modelo : {55, 65}) {
        TEventoNFe lote;
        TInfEventoCollectionItem &e = novoEvento(preparar(lote), teEPECNFe, chave(QStringLiteral("35"), 1, modelo));
        e.InfEvento.setcOrgao(91);
        TDetEvento &d = e.InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("Kelvora 1");
        d.dhEmi = QDateTime(QDate(2025, 3, 10), QTime(10, 0));
        d.IE = QStringLiteral("110042490114");
        d.dest.UF = QStringLiteral("SP");
        d.dest.CNPJCPF = kCPF;
        d.vNF = 100;
        d.vICMS = 18;
        SCOPED_TRACE(modelo);
        if (modelo == 55) {
            conferir(lote, "envEPEC_v1.00.xsd");
        } else {
            // The NFC-e layout places vNF and vICMS beside dest, where the
            // schema only knows the NF-e group: that placement is all it
            // refuses.
            const QStringList e = erros(lote, "envEPEC_v1.00.xsd");
            // Exactly two errors, each about dest or vNF.
            EXPECT_EQ(e.size(), 2) << e.join(u'\n').toStdString();
            for (const QString &linha : e)
                EXPECT_TRUE(linha.contains(QStringLiteral("}dest'")) || linha.contains(QStringLiteral("}vNF'")))
                    << linha.toStdString();
        }
    }
    {
        TEventoNFe lote;
        TInfEventoCollectionItem &e = novoEvento(preparar(lote), teManifDestOperNaoRealizada);
        e.InfEvento.setcOrgao(91);
        e.InfEvento.detEvento.xJust = QStringLiteral("Mercadoria nao foi recebida no destino");
        conferir(lote, "envConfRecebto_v1.00.xsd");
    }
    {
        TEventoNFe lote;
        TDetEvento &d = novoEvento(preparar(lote), teComprEntregaNFe).InfEvento.detEvento;
        d.cOrgaoAutor = 35;
        d.verAplic = QStringLiteral("Kelvora 1");
        // A delivery proof carries the delivery time, the receiver, coordinates, and a hash whose
        // time equals the delivery time.
        d.dhEntrega = QDateTime(QDate(2025, 3, 11), QTime(15, 0));
        d.nDoc = QStringLiteral("123456789");
        d.xNome = QStringLiteral("Maria Recebedora");
        d.latGPS = -23.5505;
        d.longGPS = -46.6333;
        d.hashComprovante = QStringLiteral("aGFzaGRvY29tcHJvdmFudGUxMjM=");
        d.dhHashComprovante = d.dhEntrega;
        conferir(lote, "envEventoEntregaNFe_v1.00.xsd");
    }
}

TEST_F(EventoNFeSchema, CorrectionLetterValuesTheSchemaRefusesAreAlerted)
{
    // Whatever the schema refuses carries an alert naming the element, and
    // what it accepts carries none.
    const struct
    {
        // cOrgao 35 and 90 pass, while 99 draws an alert. Sequences 1 and 20 pass, while 0, 21 and
        // 99 draw alerts, so the accepted range is 1 to 20.
        int cOrgao;
        int seq;
        bool alertaOrgao;
        bool alertaSeq;
    } casos[] = {
        {35, 1, false, false}, {90, 20, false, false}, {99, 1, true, false}, {35, 99, false, true},
        {35, 21, false, true}, {35, 0, false, true},   {99, 99, true, true},
    };
    for (const auto &c : casos) {
        TEventoNFe lote;
        TInfEventoCollectionItem &e = novoEvento(preparar(lote), teCCe, chave(), c.seq);
        e.InfEvento.setcOrgao(c.cOrgao);
        e.InfEvento.detEvento.xCorrecao = QStringLiteral("Correcao do endereco de entrega");
        // An empty condition of use, so the standard text is written.
        e.InfEvento.detEvento.setxCondUso(QString());
        const QStringList schema = erros(lote, "envCCe_v1.00.xsd");
        SCOPED_TRACE(testing::Message() << c.cOrgao << "/" << c.seq << ": " << lote.ListaDeAlertas.join(u'\n').toStdString());
        EXPECT_EQ(temAlerta(lote, QStringLiteral("ID:HP08/cOrgao() - Conteúdo inválido")), c.alertaOrgao);
        EXPECT_EQ(temAlerta(lote, QStringLiteral("ID:HP15/nSeqEvento() - Conteúdo inválido")), c.alertaSeq);
        // The schema accepts the batch exactly when neither alert is raised.
        EXPECT_EQ(schema.isEmpty(), !c.alertaOrgao && !c.alertaSeq) << schema.join(u'\n').toStdString();
    }
}
