/*
 * A test fixture for the service-invoice NF-e: kNotaServico is loaded over the emission tests'
 * database, company 10's conf row is pointed at a temporary installation folder, and each test
 * gets a configured TServicoPVServNFe from servico(). The constructor sets process-wide state (the
 * certificate environment variable and the two receivable hooks), and the destructor clears or
 * restores it. What the service reports is kept for assertions: message lines in mensagens, settle
 * calls in efetivacoes, marked documents in marcadas.
 */
#pragma once
// What the tests of the service-invoice NF-e share: company 10 (normal
// regime, São Paulo, the test certificate's CNPJ) with service invoice 900
// already invoiced to customer 50 in Campinas: number 901 of series "1",
// two services with ISSQN at 5 % and PIS/COFINS of CST 01, carrier 30 with
// vehicle 1, no freight ("9"), paid by bank slip in two instalments of
// 50.00; its nfeserv row; the company's automatic XML folder in a temporary
// installation folder. The receivables' effectivation services are
// recording doubles.

#include "core/GanchosReceber.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/core/tests/CertificadosTeste.h"
#include "dfe/nfe/issuing/tests/ApoioEmissao.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/tests/ApoioNFeTeste.h"
#include "invoicing/services/TServicoPVServNFe.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

namespace nfeservteste {

// The rows agree with one another. The services are 60 + 40 = 100 = servvltotal, matching the two
// instalments of 50. ISSQN is 5 % of each base (3.00 and 2.00), PIS 1.65 % (0.99 and 0.66) and
// COFINS 7.6 % (4.56 and 3.04).
inline const char *const kNotaServico = R"(
insert into mun (muncod, muncodibge, mundes, munufsigla) values (1, 3550308, 'São Paulo', 'SP'),
  (2, 3509502, 'Campinas', 'SP'), (3, 3304557, 'Rio de Janeiro', 'RJ');
update par set pardes = 'Kelvora Serviços Ltda', parfan = 'KELVORA', parcnpjcpf = '11222333000181',
  parierg = '110.042.490.114', parrua = 'Rua das Flores', parbai = 'Centro', parcep = '01001-000', parmuncod = 1,
  pardddfone = '11', parfone = '33334444' where parcod = 10;
insert into regtrib (regtribcod, regtribdes, regtribtipo) values (7101, 'LUCRO REAL', 'LR'), (7102, 'SIMPLES', 'SN');
insert into emp (empparcod, empregtribcod) values (10, 7101);
insert into par (parcod, pardes, parfan, parcnpjcpf, parierg, parrua, parbai, parcep, parmuncod, pardddfone,
  parfone, paremail) values
  (50, 'Cliente Ágil Ltda', 'AGIL', '33000167000101', '', 'Av. Brasil', 'Jardim', '13010-000', 1, '19',
   '32325555', 'compras@agil.com.br'),
  (30, 'Transportes Rápidos Ltda', 'RAPIDOS', '11444777000161', '123456789', 'Rua do Porto', 'Cais', '', 1, '', '',
   '');
insert into cli (cliparcod, climuncodent, cli_ie_ent) values (50, 2, '244.123.456.110');
insert into vei (veicod, veiplaca, veiufplaca) values (1, 'ABC1D23', 'SP');
insert into tc (tccod, tcdes, tctdoc, tctipo) values (72, 'BOLETO', 'BOL', 'BOLETO');
insert into opnf (opnfcod, opnf_conta_id, opnfdes, opnfnat, opnftopnfcod, opnfesp, opnfsta, opnfcpr) values
  (610, 1, 'PRESTACAO DE SERVICO', 'S', 'SE', 'SE', 'GC', 'S');
insert into proserv (proservcod, proservdes, proservun, proservncm) values
  (1, 'MANUTENÇÃO', 'UN', '00'), (2, 'INSTALACAO', 'UN', '00');
insert into serv (servcod, servempparcod, servsta, servcliparcod, servopnfcod, servtccod, servvltotal, servtipofrete,
  servtranspcod, servveicod, servdtemi, servnfnum, servnfserie, servcadhorario, servobs) values
  (900, 10, 'FT', 50, 610, 72, 100, '9', 30, 1, '2026-03-05', 901, '1', '2026-03-05 10:30:00',
   'SERVIÇO PRESTADO NO LOCAL');
insert into servi (serviservempparcod, serviservcod, serviproservcod, serviqtde, servivltotal, serviobs, servicfopcod,
  servicstpiscofinscod, servibasecalc, servialiqissqn, servivlissqn, servialiqpis, servivlpis, servialiqcofins,
  servivlcofins, servivlpautapis, servivlpautacofins) values
  (10, 900, 1, 2, 60, 'PREVENTIVA', 5933, '01', 60, 5, 3, 1.65, 0.99, 7.6, 4.56, 0.1, 0.5),
  (10, 900, 2, 1, 40, '', 5933, '01', 40, 5, 2, 1.65, 0.66, 7.6, 3.04, 0.1, 0.5);
insert into nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod, nfeservnfnum, nfeservnfserie) values
  (900, 10, 50, 901, '1');
insert into cpr (cprcod, cprempparcod, cprparcod, cprdevparcod, cprdocnum, cprdocserie, cprservcod) values
  (1, 10, 50, 50, 901, '1', 900);
insert into cprpg (cprpgcprcod, cprpgcprempparcod, cprpgcod, cprpgdvenc, cprpgv, cprpgtccod, cprpgsta) values
  (1, 10, 1, '2026-04-04', 50, 72, 'A'), (1, 10, 2, '2026-05-04', 50, 72, 'A');
)";

// One call of the settle service: kind, cash register and the instalments.
struct Efetivacao {
    int tipo = 0;
    int caixa = 0;
    // The "parcela" field of every row of the source's dataset, in dataset order.
    QStringList parcelas;
};

class NFeServicoTest : public emissaoteste::EmissaoTest
{
protected:
    NFeServicoTest()
    {
        nfeteste::fixarFusoHorario();
        tdb.exec(kNotaServico);
        // This is an update, not an insert, so it only takes effect when a conf row of company 10
        // already exists. confdirinst points at instalacao, which is the root pastaMarco builds
        // on.
        tdb.exec(QStringLiteral("update conf set conf_nfe_uf = 'SP', confdirinst = '%1', conf_grava_xml_bd = 'S', "
                                "conf_usa_nfe = 'S', confcxefetautomatica = 5 where confempparcod = 10")
                     .arg(instalacao.path()));
        QDir().mkpath(pastaXml());
        QDir().mkpath(pastaPdf());
        gravaIni(QStringLiteral("[WebService]\nAmbiente=1\n"));
        QFile::copy(certteste::empresa().pfx, certificados.filePath(QStringLiteral("empresa.pfx")));
        // The old value is kept for the destructor. A null QByteArray means the variable was
        // unset, and the destructor then calls qunsetenv instead of writing an empty value back.
        m_certificadosAntes = qgetenv("KELVORA_CERTIFICADOS");
        qputenv("KELVORA_CERTIFICADOS", QFile::encodeName(certificados.path()));
        // Replaces the real settle with a recorder that keeps the kind, the cash register and
        // every instalment of the source. The other three arguments are ignored.
        kv::EfetivarContasHook = [this](int tipo, int caixa, int, bool, TDataSource *fonte) {
            Efetivacao e{tipo, caixa, {}};
            TDataSet *ds = fonte->DataSet();
            // The walk starts at First and moves the dataset's own cursor, so the source is left
            // at its end when the hook returns.
            for (ds->First(); !ds->Eof(); ds->Next())
                e.parcelas << ds->FieldByName(QStringLiteral("parcela"))->AsString();
            efetivacoes.push_back(e);
        };
        // Only the document number is recorded; the other two arguments are dropped.
        kv::MarcarComoEfetivadaHook = [this](int, int documento, const QDateTime &) { marcadas << documento; };
    }
    ~NFeServicoTest() override
    {
        kv::EfetivarContasHook = {};
        kv::MarcarComoEfetivadaHook = {};
        if (m_certificadosAntes.isNull())
            qunsetenv("KELVORA_CERTIFICADOS");
        else
            qputenv("KELVORA_CERTIFICADOS", m_certificadosAntes);
    }

    // The service of invoice 900, configured, signing with the test
    // certificate and validating against the official schemas; its lines
    // go to `mensagens` as "kind text".
    std::unique_ptr<TServicoPVServNFe> servico()
    {
        auto s = std::make_unique<TServicoPVServNFe>();
        s->Codigo = 900;
        // Each line is stored as the kind, a space, then the text. For example, an error "Falha"
        // becomes "1 Falha".
        s->OnMensagem = [this](const QString &texto, int tipo) { mensagens << QString::number(tipo) + u' ' + texto; };
        s->DMRuroNFE().PastaSchemas = nfeteste::pastaSchemas();
        s->ConfiguraComponente();
        s->DMRuroNFE().RURoNFe1.Configuracoes()->Certificados()->SetSenha(certteste::senha());
        return s;
    }

    // i picks the note in the component's collection, with 0 as the first.
    static TNFe &nota(TServicoPVServNFe &s, int i = 0) { return s.DMRuroNFE().RURoNFe1.NotasFiscais()[i].NFe(); }
    static QString xml(TServicoPVServNFe &s, int i = 0)
    {
        // The XML kept on note i of the collection, read as the component holds it.
        return s.DMRuroNFE().RURoNFe1.NotasFiscais()[i].XMLOriginal;
    }

    QString coluna(const char *nome) const
    {
        // coalesce turns a null column into "", so a test sees no difference between null and
        // empty. The column name is placed into the SQL as given.
        return tdb.scalar(QStringLiteral("select coalesce(%1, '') from nfeserv where nfeservservcod = 900")
                              .arg(QLatin1String(nome)));
    }

    // The automatic folder of March 2026.
    QString pastaMarco() const
    {
        // The path is XML_AUTOMATICO, then the company, the year, and the month spelled out in
        // Portuguese, matching the emission of service 900.
        return instalacao.path() + QStringLiteral("/XML_AUTOMATICO/10/2026/Março");
    }

    // Both directories are removed together with the fixture. instalacao is the installation
    // folder written into conf, and certificados is the folder the environment variable points at.
    QTemporaryDir instalacao;
    QTemporaryDir certificados;
    QStringList mensagens;
    std::vector<Efetivacao> efetivacoes;
    QList<int> marcadas;

private:
    QByteArray m_certificadosAntes;
};

} // namespace nfeservteste
