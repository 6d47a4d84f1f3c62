/*
 * Builds the CT-e events the tests write and check. novoEvento appends one event to a writer,
 * using a key from chave and a fixed moment. preencherDetalhe then fills that event's detail
 * according to its type, and escrever chains the two and generates the text. kTipos pairs each
 * type that gets a detail with the element and schema package used to validate it through
 * errosDeSchema. Assinante signs written requests, and conferirGolden compares output with a file
 * under the fixtures folder.
 */
#pragma once
// Fixtures of the CT-e event tests: access keys composed here digit by
// digit, one filled event of each type the writer writes, the official
// schemas and the golden texts.
//
// Golden texts live in tests/fixtures/. Running a test with
// KV_GRAVAR_GOLDEN=1 rewrites them from the current output (review the
// difference before committing).

#include "dfe/core/ChaveAcesso.h"
#include "dfe/core/TDFeSSL.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/core/tests/GoldenTeste.h"
#include "dfe/core/tests/SchemaTeste.h"
#include "dfe/cte/messages/TEventoCTe.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

namespace eventocteteste {

// Used both as the event author and as the issuer inside every key chave builds, so the issuer
// found in the key and the author are the same number.
inline const QString kCNPJ = QStringLiteral("11222333000181");
inline const QString kCPF = QStringLiteral("12345678909");
inline const QString kProtocolo = QStringLiteral("135250000012345");
inline const QString kHash = QStringLiteral("aGFzaGRvY29tcHJvdmFudGUxMjM=");
// Removed from requests nested in answers and added back to extracted details, so both read as
// CT-e elements.
inline const QString kNamespace = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// State, year-month, issuer, model, series 1, number, emission type 1,
// numeric code, check digit.
inline QString chave(const QString &uf = QStringLiteral("35"), int modelo = 57, const QString &documento = kCNPJ,
                     int numero = 1234)
{
    // The base comes to 43 characters: 2 + 4 + 14 + 2 + 3 + 9 + 1 + 8. The number is zero-padded
    // to nine digits, so 1234 becomes "000001234". modelo is written unpadded and must have two
    // digits. With an 11-digit CPF as documento, the base is 40 characters.
    const QString base = uf + QStringLiteral("2503") + documento + QString::number(modelo) + QStringLiteral("001") +
                         QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) + QStringLiteral("1") +
                         QStringLiteral("12345678");
    // Appends the modulo-11 check digit of the base, which makes the usual key 44 characters long.
    return base + QString::number(kv::digitoModulo11(base));
}

inline QDateTime momento(int dia, int hora, int minuto = 0)
{
    // Only day, hour and minute vary. The time carries no offset, so the writer has to supply the
    // state's offset, which the time-zone test checks.
    return QDateTime(QDate(2025, 3, dia), QTime(hora, minuto));
}

// An event of the type by the issuer of a São Paulo key, in homologation.
inline cte::TInfEvento &novoEvento(cte::TEventoCTe &w, TdfTpEvento tipo, int seq = 1,
                                   const QString &versao = QStringLiteral("4.00"))
{
    // Versao belongs to the writer rather than the event, so each call overwrites it and the last
    // call's version is the one written.
    w.Versao = versao;
    // New appends to the writer's list. The returned reference points into that list and lives
    // only as long as the writer.
    cte::TInfEvento &e = w.Evento.New()->InfEvento;
    e.tpAmb = taHomologacao;
    e.CNPJ = kCNPJ;
    // The default key is state 35, model 57, issued by kCNPJ with number 1234.
    e.chCTe = chave();
    e.dhEvento = momento(10, 14, 30);
    e.tpEvento = tipo;
    e.nSeqEvento = seq;
    return e;
}

// The detail of each type filled with values its schema accepts.
inline void preencherDetalhe(cte::TInfEvento &e)
{
    using namespace cte;
    TDetEvento &d = e.detEvento;
    // Types without a case here fall to default and keep an empty detail, as the golden test
    // expects for teCTeCancelado.
    switch (e.tpEvento) {
    case teCCe: {
        TInfCorrecaoCollectionItem &a = *d.infCorrecao.New();
        a.grupoAlterado = QStringLiteral("ide");
        a.campoAlterado = QStringLiteral("natOp");
        a.valorAlterado = QStringLiteral("Prestacao de servico de transporte");
        // The second item's number 3 is written as two digits, "03". Setting it to 0 drops the
        // element.
        TInfCorrecaoCollectionItem &b = *d.infCorrecao.New();
        b.grupoAlterado = QStringLiteral("infQ");
        b.campoAlterado = QStringLiteral("qCarga");
        b.valorAlterado = QStringLiteral("1500.0000");
        b.nroItemAlterado = 3;
        break;
    }
    case teCancelamento:
        d.nProt = kProtocolo;
        d.xJust = QStringLiteral("Frete cancelado a pedido do tomador");
        break;
    case teEPEC:
        d.xJust = QStringLiteral("Falha de comunicacao com a autorizadora");
        d.vICMS = kv::DecimalFixo(120);
        d.vTPrest = kv::DecimalFixo(1000);
        d.vCarga = kv::DecimalFixo::deBruto(250005000);
        d.toma = tmDestinatario;
        d.UF = QStringLiteral("SP");
        d.CNPJCPF = QStringLiteral("11444777000161");
        // The writer strips the mask and writes 110042490114.
        d.IE = QStringLiteral("110.042.490-114");
        d.modal = mdRodoviario;
        d.UFIni = QStringLiteral("SP");
        d.UFFim = QStringLiteral("RJ");
        d.dhEmi = momento(10, 10);
        break;
    case teMultiModal:
        d.xRegistro = QStringLiteral("Registro do multimodal 123 da operacao");
        d.nDoc = QStringLiteral("12345");
        break;
    case tePrestDesacordo:
        d.xOBS = QStringLiteral("Servico prestado em desacordo com o contratado");
        break;
    case teCancPrestDesacordo:
        d.nProt = QStringLiteral("135250000054321");
        break;
    case teGTV: {
        TInfGTVCollectionItem &g = *d.infGTV.New();
        g.nDoc = QStringLiteral("12345");
        g.id = QStringLiteral("GTV1");
        g.serie = QStringLiteral("1");
        g.subserie = QStringLiteral("2");
        g.dEmi = QDate(2025, 3, 9);
        g.nDV = 7;
        g.qCarga = kv::DecimalFixo::deBruto(35000);
        TInfEspecieCollectionItem &cedulas = *g.infEspecie.New();
        cedulas.tpEspecie = teCedula;
        cedulas.vEspecie = kv::DecimalFixo(50000);
        TInfEspecieCollectionItem &moedas = *g.infEspecie.New();
        moedas.tpEspecie = teMoeda;
        moedas.vEspecie = kv::DecimalFixo::deBruto(1205000);
        g.rem = {kCNPJ, QStringLiteral("110042490114"), QStringLiteral("SP"), QStringLiteral("Banco Remetente SA")};
        g.dest = {kCPF, QString(), QStringLiteral("SP"), QStringLiteral("Joao Destinatario")};
        g.placa = QStringLiteral("ABC1D23");
        g.UF = QStringLiteral("SP");
        g.RNTRC = QStringLiteral("12345678");
        break;
    }
    case teComprEntrega:
        d.nProt = kProtocolo;
        d.UF = QStringLiteral("SP");
        d.dhEntrega = momento(11, 15);
        d.nDoc = QStringLiteral("123456789");
        d.xNome = QStringLiteral("Maria Recebedora");
        d.latitude = -23.5505;
        d.longitude = -46.6333;
        d.hashEntrega = kHash;
        d.dhHashEntrega = momento(11, 15, 5);
        // Two NF-e keys, model 55, numbers 77 and 78. Both are built like CT-e keys, so both carry
        // a valid check digit.
        d.infEntrega.New()->chNFe = chave(QStringLiteral("35"), 55, kCNPJ, 77);
        d.infEntrega.New()->chNFe = chave(QStringLiteral("35"), 55, kCNPJ, 78);
        break;
    case teCancComprEntrega:
        d.nProt = kProtocolo;
        d.nProtCE = QStringLiteral("135250000099999");
        break;
    case teInsucessoEntregaCTe:
        d.nProt = kProtocolo;
        d.UF = QStringLiteral("SP");
        d.dhTentativaEntrega = momento(11, 16);
        d.nTentativa = 2;
        // tmoOutros is written as 4 together with xJustMotivo. A test switches it to motive 1 to
        // show the justification is then left out.
        d.tpMotivo = tmoOutros;
        d.xJustMotivo = QStringLiteral("Destinatario mudou de endereco");
        d.latitude = -23.5505;
        d.longitude = -46.6333;
        d.hashTentativaEntrega = kHash;
        d.dhHashTentativaEntrega = momento(11, 16, 2);
        d.infEntrega.New()->chNFe = chave(QStringLiteral("35"), 55, kCNPJ, 77);
        break;
    case teCancInsucessoEntregaCTe:
        d.nProt = kProtocolo;
        d.nProtIE = QStringLiteral("135250000088888");
        break;
    case teVinculoPagamento:
        d.nProt = kProtocolo;
        d.pgto.tpMeioPgto = QStringLiteral("17");
        // Masked on purpose: the written CNPJReceb holds digits only.
        d.pgto.CNPJReceb = QStringLiteral("11.222.333/0001-81");
        d.pgto.CNPJBasePSP = QStringLiteral("60701190");
        d.pgto.nPag = 1;
        d.pgto.idTransacao = QStringLiteral("E60701190202503101430a1b2C3d");
        break;
    case teCancVinculoPgto:
        d.nProt = kProtocolo;
        d.nProtVincPgto = QStringLiteral("135250000077777");
        break;
    default:
        break;
    }
}

// The types the writer writes a detail for, with the detail's element and
// the schema package that publishes it.
struct TipoComDetalhe
{
    TdfTpEvento tipo;
    const char *elemento;
    const char *pacote;
};

// 13 types. The last two are validated against the separate RTC package. The element name also
// names the golden file, as in "evento-evCCeCTe.xml", and locates the detail in the signed text.
inline const TipoComDetalhe kTipos[] = {
    {teCCe, "evCCeCTe", "PL_CTe_400"},
    {teCancelamento, "evCancCTe", "PL_CTe_400"},
    {teEPEC, "evEPECCTe", "PL_CTe_400"},
    {teMultiModal, "evRegMultimodal", "PL_CTe_400"},
    {tePrestDesacordo, "evPrestDesacordo", "PL_CTe_400"},
    {teGTV, "evGTV", "PL_CTe_400"},
    {teComprEntrega, "evCECTe", "PL_CTe_400"},
    {teCancComprEntrega, "evCancCECTe", "PL_CTe_400"},
    {teCancPrestDesacordo, "evCancPrestDesacordo", "PL_CTe_400"},
    {teInsucessoEntregaCTe, "evIECTe", "PL_CTe_400"},
    {teCancInsucessoEntregaCTe, "evCancIECTe", "PL_CTe_400"},
    {teVinculoPagamento, "evVincPgto", "PL_CTe_400_RTC"},
    {teCancVinculoPgto, "evCancVincPgto", "PL_CTe_400_RTC"},
};

// The filled event of the type, written.
inline QString escrever(cte::TEventoCTe &w, TdfTpEvento tipo, const QString &versao = QStringLiteral("4.00"))
{
    // Always sequence 1.
    preencherDetalhe(novoEvento(w, tipo, 1, versao));
    // A failed generation is recorded but does not stop the test; whatever Xml holds is returned.
    EXPECT_TRUE(w.GerarXml());
    return w.Xml;
}

inline bool temAlerta(const cte::TEventoCTe &w, const QString &trecho)
{
    // Substring match, so callers can pass only the identifying part of an alert.
    for (const QString &a : w.ListaDeAlertas)
        if (a.contains(trecho))
            return true;
    return false;
}

// A signer with the test company's certificate; requests are signed over
// their infEvento.
class Assinante
{
public:
    // The library choice, certificate and password are all set here, before any assinar call can
    // use them.
    Assinante()
    {
        m_ssl.SetSSLCryptLib(cryOpenSSL);
        m_ssl.SetSSLXmlSignLib(xsLibXml2);
        m_ssl.SetArquivoPFX(certteste::empresa().pfx);
        m_ssl.SetSenha(certteste::senha());
    }
    QString assinar(const QString &xml)
    {
        // Signs the infEvento element of the eventoCTe root, as the official event schema expects.
        return m_ssl.Assinar(xml, QStringLiteral("eventoCTe"), QStringLiteral("infEvento"));
    }

private:
    TDFeSSL m_ssl;
};

// Every message the schema file of the package gives for the text.
inline QStringList errosDeSchema(const QString &xml, const QString &pacote, const QString &arquivo)
{
    // For example, package "PL_CTe_400" and file "eventoCTe_v4.00.xsd" select that file inside the
    // schema folder "cte/PL_CTe_400".
    return kv::test::errosDeSchema(
        xml, kv::test::pastaSchemas(QStringLiteral("cte/") + pacote) + QLatin1Char('/') + arquivo);
}

inline QString caminhoFixture(const QString &nome)
{
    // Built from the source directory, so rewritten golden files land next to this test's sources.
    return kv::test::sourceDir() + QStringLiteral("/dfe/cte/messages/tests/fixtures/") + nome;
}

// Compares the text with the golden file character for character.
inline void conferirGolden(const QString &nome, const QString &xml)
{
    kv::test::conferirArquivoGolden(caminhoFixture(nome), xml);
}

} // namespace eventocteteste
