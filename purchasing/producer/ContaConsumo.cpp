#include "purchasing/producer/ContaConsumo.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/ValidarCampo.h"
#include "finance/payables/TitulosPagar.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/entry/PagarEntrada.h"
#include "purchasing/entry/PercorreLinhas.h"
#include "purchasing/producer/ControlesProdutor.h"
#include "registers/RotinasCadastros.h"

#include <QVariantList>

namespace contaconsumo {

using kv::Decimal;

const char *const kColunasServ =
    "servcod servcadusuparcod servcadhorario servaltusuparcod servalthorario servnumped servempparcod servsta "
    "servcliparcod servopnfcod servtccod servvltotal servnfnum servnfserie servnfsubserie servdtemi servdtentsai "
    "servmodelo servcodconsumo servcodtipoligacao servcodgrupotensao servbcicms servvlicms servbcicmsst "
    "servvlicmsst servplpgcod servcol servvldesc servefetusuparcod servefetdt";

const char *const kColunasServI =
    "serviservempparcod serviservcod serviproservcod serviqtde servivltotal serviobs servicfopcod servicstcod "
    "servialiqicms servibcicms servivlicms servialiqicmsst servibcicmsst servivlicmsst servicstpiscofinscod "
    "servialiqpis servibcpis servivlpis servialiqcofins servibccofins servivlcofins";

QStringList comBranco(std::initializer_list<const char *> textos, int largura = 0)
{
    QStringList lista{QString()};
    for (const char *t : textos)
        lista << (largura > 0 ? QString::fromUtf8(t).leftJustified(largura) : QString::fromUtf8(t));
    return lista;
}

void define(TDataSet &ds, const char *campo, const QVariant &valor)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
}

} // namespace contaconsumo

namespace kv {

QStringList ModelosContaConsumo()
{
    return contaconsumo::comBranco({"06 - ENERGIA ELÉTRICA", "28 - GÁS", "29 - ÁGUA", "99 - OUTROS"});
}

QStringList TiposLigacaoContaConsumo()
{
    return contaconsumo::comBranco({"1 - Monofásico", "2 - Bifásico", "3 - Trifásico"});
}

QStringList GruposTensaoContaConsumo()
{
    return contaconsumo::comBranco({"01 - A1 - Alta Tensão (230kV ou mais)",
                                    "02 - A2 - Alta Tensão (88 a 138kV)",
                                    "03 - A3 - Alta Tensão (69kV)",
                                    "04 - A3a - Alta Tensão (30kV a 44kV)",
                                    "05 - A4 - Alta Tensão (2,3kV a 25kV)",
                                    "06 - AS - Alta Tensão Subterrâneo 06",
                                    "07 - B1 - Residencial 07",
                                    "08 - B1 - Residencial Baixa Renda 08",
                                    "09 - B2 - Rural 09",
                                    "10 - B2 - Cooperativa de Eletrificação Rural",
                                    "11 - B2 - Serviço Público de Irrigação",
                                    "12 - B3 - Demais Classes",
                                    "13 - B4a - Iluminação Pública - rede de distribuição",
                                    "14 - B4b - Iluminação Pública - bulbo de lâmpada"});
}

QStringList CodigosConsumo(const QString &modelo)
{
    using contaconsumo::comBranco;
    if (modelo == QLatin1String("06") || modelo == QLatin1String("28"))
        return comBranco({"01 - Comercial", "02 - Consumo Próprio", "03 - Iluminação Pública", "04 - Industrial",
                          "05 - Poder Público", "06 - Residencial", "07 - Rural", "08 -Serviço Público."},
                         24);
    if (modelo == QLatin1String("29"))
        return comBranco(
            {"00 - 01 registro consolidando os documentos de consumo residencial até R$ 50,00",
             "01 - 01 registro consolidando os documentos de consumo residencial de R$ 50,01 a R$ 100,00",
             "02 - 01 registro consolidando os documentos de consumo residencial de R$ 100,01 a R$ 200,00",
             "03 - 01 registro consolidando os documentos de consumo residencial de R$ 200,01 a R$ 300,00",
             "04 - 01 registro consolidando os documentos de consumo residencial de R$ 300,01 a R$ 400,00",
             "05 - 01 registro consolidando os documentos de consumo residencial de R$ 400,01 a R$ 500,00",
             "06 - 01 registro consolidando os documentos de consumo residencial de R$ 500,01 a R$ 1000,00",
             "07 - 01 registro consolidando os documentos de consumo residencial acima de R$ 1.000,01",
             "20 - 01 registro consolidando os documentos de consumo comercial/industrial até R$ 50,00",
             "21 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 50,01 a R$ 100,00",
             "22 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 100,01 a R$ 200,00",
             "23 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 200,01 a R$ 300,00",
             "24 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 300,01 a R$ 400,00",
             "25 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 400,01 a R$ 500,00",
             "26 - 01 registro consolidando os documentos de consumo comercial/industrial de R$ 500,01 a R$ 1.000,00",
             "27 - 01 registro por documento fiscal de consumo comercial/industrial acima de R$ 1.000,01",
             "80 - 01 registro consolidando os documentos de consumo de órgão público",
             "90 - 01 registro consolidando os documentos de outros tipos de consumo até R$ 50,00",
             "91 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 50,01 a R$ 100,00",
             "92 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 100,01 a R$ 200,00",
             "93 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 200,01 a R$ 300,00",
             "94 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 300,01 a R$ 400,00",
             "95 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 400,01 a R$ 500,00",
             "96 - 01 registro consolidando os documentos de outros tipos de consumo de R$ 500,01 a R$ 1.000,00",
             "97 - 01 registro consolidando os documentos de outros tipos de consumo acima de R$ 1.000,01",
             "99 - 01 registro por documento fiscal emitido"},
            103);
    return comBranco({});
}

QString CodigoDoItem(const QString &texto, int tamanho)
{
    return texto.left(tamanho).trimmed();
}

int IndiceDoCodigo(const QStringList &itens, const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty())
        return 0;
    for (int i = 1; i < itens.size(); ++i)
        if (itens[i].startsWith(c))
            return i;
    return 0;
}

bool ModeloPedeLigacao(const QString &modelo)
{
    return modelo.trimmed() == QLatin1String("06");
}

QString ValorImposto(const QString &base, const QString &aliquota)
{
    return (TextoParaValor(base) * TextoParaValor(aliquota) / Decimal(100)).format(u"#,##0.00");
}

QString ConfereVencimento(const QDate &emissao, const QDate &vencimento)
{
    if (!emissao.isValid() || !vencimento.isValid() || emissao <= vencimento)
        return QString();
    return QStringLiteral("A data de vencimento deve ser igual ou maior que a data de emissãoDt. Venc.: ")
           + vencimento.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral("\r\nDt. Emi. : ")
           + emissao.toString(QStringLiteral("dd/MM/yyyy"));
}

CampoItemServ ValidaItemServ(const PainelItemServ &p, QString &mensagem)
{
    using C = CampoItemServ;
    if (p.Servico.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o Serviço.");
        return C::Servico;
    }
    if (TextoParaValor(p.Total).sign() <= 0) {
        mensagem = QStringLiteral("O valor Total do Serviço deve ser maior que zero.");
        return C::Total;
    }
    if (p.CFOP.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o CFOP.");
        return C::CFOP;
    }
    if (p.CST.trimmed().isEmpty()) {
        mensagem = QStringLiteral("Informe o CST.");
        return C::CST;
    }
    mensagem.clear();
    return C::Nenhum;
}

} // namespace kv

namespace contaconsumo {

// The amounts of the item's panel and their columns.
const std::pair<const char *, QString kv::PainelItemServ::*> kValoresItem[] = {
    {"servivltotal", &kv::PainelItemServ::Total},          {"servialiqicms", &kv::PainelItemServ::AliqICMS},
    {"servibcicms", &kv::PainelItemServ::BaseICMS},        {"servivlicms", &kv::PainelItemServ::ValorICMS},
    {"servialiqicmsst", &kv::PainelItemServ::AliqST},      {"servibcicmsst", &kv::PainelItemServ::BaseST},
    {"servivlicmsst", &kv::PainelItemServ::ValorST},       {"servialiqpis", &kv::PainelItemServ::AliqPIS},
    {"servibcpis", &kv::PainelItemServ::BasePIS},          {"servivlpis", &kv::PainelItemServ::ValorPIS},
    {"servialiqcofins", &kv::PainelItemServ::AliqCOFINS},  {"servibccofins", &kv::PainelItemServ::BaseCOFINS},
    {"servivlcofins", &kv::PainelItemServ::ValorCOFINS}};

void somaTotal(TQuery &serv, const Decimal &valor)
{
    if (serv.State() == dsBrowse)
        serv.Edit();
    serv.FieldByName(QStringLiteral("servvltotal"))->SetAsDecimal(kv::DecimalCampo(serv, "servvltotal") + valor);
}

} // namespace contaconsumo

TDMServ::TDMServ(QObject *dono) : QObject(dono)
{
    using namespace contaconsumo;
    setObjectName(QStringLiteral("DMServ"));
    kv::PreparaConsultaCache(QServ, "QServ", QStringLiteral("select * from serv where servcod = :0 and servsta <> 'EX'"),
                             UpdServ, "serv", kColunasServ, "servcod");
    QServ.Params[0].SetAsInteger(0);
    const struct {
        const char *campo, *rotulo;
        bool obrigatorio;
    } campos[] = {{"servcod", "Código", false},         {"servcliparcod", "Parceiro", false},
                  {"servopnfcod", "Operação", true},    {"servtccod", "Cobrança", true},
                  {"servnfnum", "Numero", true},        {"servnfserie", "Serie", true},
                  {"servmodelo", "Modelo", true},       {"servnfsubserie", "Sub- Série", false},
                  {"servdtemi", "Emissão", false},      {"servdtentsai", "Entrada", false}};
    for (const auto &c : campos)
        kv::CampoCadastro(QServ, QString::fromLatin1(c.campo), ftUnknown, 0, QString::fromUtf8(c.rotulo), c.obrigatorio);
    kv::CampoCadastro(QServ, QStringLiteral("servvltotal"), ftUnknown, 0, QStringLiteral("Valor Total"), false)
        ->SetDisplayFormat(QStringLiteral("#,##0.00"));
    DsServ.SetDataSet(&QServ);

    kv::PreparaConsultaCache(QServI, "QServI",
                             QStringLiteral("select servi.*,proservdes from servi join proserv on serviproservcod = "
                                            "proservcod where serviservcod = :0 order by serviproservcod"),
                             UpdServI, "servi", kColunasServI, "serviservcod serviproservcod");
    QServI.Params[0].SetAsInteger(0);
    DsServI.SetDataSet(&QServI);

    QServ.OnNewRecord = [this](TDataSet *d) { QServNewRecord(d); };
    QServ.BeforePost = [this](TDataSet *d) { QServBeforePost(d); };
    QServI.OnNewRecord = [this](TDataSet *d) { QServINewRecord(d); };
}

TDMServ::~TDMServ() = default;

void TDMServ::Abre(int servcod)
{
    QServ.Close();
    QServ.SetDatabase(vuzov);
    QServ.Params[0].SetAsInteger(servcod);
    AbreTabela(&QServ);
    AbreItens();
}

void TDMServ::AbreItens()
{
    QServI.Close();
    QServI.SetDatabase(vuzov);
    const bool registro = QServ.Active() && !QServ.IsEmpty() && QServ.State() != dsInsert;
    QServI.Params[0].SetAsInteger(registro ? kv::InteiroCampo(QServ, "servcod") : 0);
    AbreTabela(&QServI);
}

void TDMServ::QServNewRecord(TDataSet *DataSet)
{
    using contaconsumo::define;
    define(*DataSet, "servsta", QStringLiteral("AA"));
    define(*DataSet, "servcod", 0);
    define(*DataSet, "servnumped", 0);
    define(*DataSet, "servempparcod", CodigoEmpresa);
    define(*DataSet, "servvltotal", 0);
}

void TDMServ::QServBeforePost(TDataSet *DataSet)
{
    using contaconsumo::define;
    VerificarCamposObrigatorios(&DsServ);
    if (!QServI.Active() || QServI.IsEmpty())
        throw Exception(QStringLiteral("Informe os itens da nota fiscal."));
    if (kv::ModeloPedeLigacao(kv::TextoCampo(*DataSet, "servmodelo"))) {
        if (DataSet->FieldByName(QStringLiteral("servcodtipoligacao"))->IsNull())
            throw Exception(QStringLiteral("Informe o Tipo de Ligação"));
        if (kv::TextoCampo(*DataSet, "servcodgrupotensao").isEmpty())
            throw Exception(QStringLiteral("Informe o Grupo de Tensão"));
    }
    const QDateTime agora = DataHoraServidor();
    if (DataSet->State() == dsInsert) {
        if (kv::InteiroCampo(*DataSet, "servcod") <= 0)
            define(*DataSet, "servcod", RetornaValor(QStringLiteral("Select nextval('serv_servcod_seq')")));
        define(*DataSet, "servcadusuparcod", CodigoUsuario);
        define(*DataSet, "servcadhorario", agora);
    } else {
        define(*DataSet, "servaltusuparcod", CodigoUsuario);
        define(*DataSet, "servalthorario", agora);
    }
}

void TDMServ::QServINewRecord(TDataSet *DataSet)
{
    contaconsumo::define(*DataSet, "serviservempparcod", QServ.FieldByName(QStringLiteral("servempparcod"))->Value());
    contaconsumo::define(*DataSet, "serviservcod", QServ.FieldByName(QStringLiteral("servcod"))->Value());
}

void TDMServ::GravaItem(const kv::PainelItemServ &p)
{
    using namespace contaconsumo;
    const int servico = StrToInt(p.Servico.trimmed());
    if (!QServI.IsEmpty() && QServI.Locate(QStringLiteral("serviproservcod"), servico)) {
        somaTotal(QServ, -kv::DecimalCampo(QServI, "servivltotal"));
        QServI.Edit();
    } else {
        QServI.Append();
    }
    try {
        define(QServI, "serviproservcod", servico);
        define(QServI, "proservdes", p.Descricao);
        define(QServI, "serviqtde", 1);
        for (const auto &[coluna, campo] : kValoresItem)
            define(QServI, coluna, TextoParaValor(p.*campo).toVariant());
        define(QServI, "servicfopcod", p.CFOP.trimmed().isEmpty() ? 0 : StrToInt(p.CFOP.trimmed()));
        define(QServI, "servicstcod", p.CST.trimmed());
        define(QServI, "servicstpiscofinscod", p.CSTPisCofins.trimmed());
        define(QServI, "serviobs", p.Observacao);
        QServI.Post();
    } catch (...) {
        QServI.Cancel();
        throw;
    }
    somaTotal(QServ, TextoParaValor(p.Total));
}

void TDMServ::ExcluiItem()
{
    contaconsumo::somaTotal(QServ, -kv::DecimalCampo(QServI, "servivltotal"));
    QServI.Delete();
}

kv::PainelItemServ TDMServ::CarregaItem() const
{
    using namespace contaconsumo;
    kv::PainelItemServ p;
    p.Servico = kv::TextoCampo(QServI, "serviproservcod");
    p.Descricao = kv::TextoCampo(QServI, "proservdes");
    for (const auto &[coluna, campo] : kValoresItem)
        p.*campo = kv::DecimalCampo(QServI, coluna).format(u"#,##0.00");
    p.CFOP = kv::TextoCampo(QServI, "servicfopcod");
    p.CST = kv::TextoCampo(QServI, "servicstcod");
    p.CSTPisCofins = kv::TextoCampo(QServI, "servicstpiscofinscod");
    p.Observacao = kv::TextoCampo(QServI, "serviobs");
    return p;
}

TServicoServ::TServicoServ(TDMServ *dm) : DM(dm) {}

void TServicoServ::TotalizaImpostos()
{
    using kv::Decimal;
    TQuery &itens = DM->QServI;
    Decimal vl, bc, vlst, bcst;
    kv::PercorreLinhas(itens, [&] {
        vl += kv::DecimalCampo(itens, "servivlicms");
        bc += kv::DecimalCampo(itens, "servibcicms");
        vlst += kv::DecimalCampo(itens, "servivlicmsst");
        bcst += kv::DecimalCampo(itens, "servibcicmsst");
    });
    TQuery &serv = DM->QServ;
    const std::pair<const char *, Decimal> totais[] = {
        {"servvlicms", vl}, {"servbcicms", bc}, {"servvlicmsst", vlst}, {"servbcicmsst", bcst}};
    for (const auto &[campo, valor] : totais)
        serv.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(valor);
}

void TServicoServ::Gravar(const QDate &vencimento)
{
    using contaconsumo::define;
    TQuery &serv = DM->QServ;
    TQuery &itens = DM->QServI;
    // A save that failed left the header posted in the cache.
    if (serv.State() == dsBrowse && serv.UpdatesPending())
        serv.Edit();
    define(serv, "servsta", QStringLiteral("FT"));
    TotalizaImpostos();
    serv.Post();
    const int servcod = kv::InteiroCampo(serv, "servcod");
    kv::PercorreLinhas(itens, [&] {
        if (kv::InteiroCampo(itens, "serviservcod") > 0)
            return;
        itens.Edit();
        define(itens, "serviservcod", servcod);
        itens.Post();
    });
    TControleTransacao::IniciarTransacao(this);
    try {
        serv.ApplyUpdates();
        itens.ApplyUpdates();
        if (Observacao != ObservacaoCarregada)
            ExecutaSQL(QStringLiteral("update serv set servobs = :0 where servcod = :1"), QVariantList{Observacao, servcod});
        lancaPagar(vencimento);
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
    ObservacaoCarregada = Observacao;
    serv.CommitUpdates();
    itens.CommitUpdates();
}

void TServicoServ::lancaPagar(const QDate &vencimento)
{
    const TQuery &serv = DM->QServ;
    const int empresa = kv::InteiroCampo(serv, "servempparcod");
    const bool autorizacao = kv::PagarExigeAutorizacao(empresa);
    const int fornecedor = kv::InteiroCampo(serv, "servcliparcod");
    const int numero = kv::InteiroCampo(serv, "servnfnum");
    const QDate emissao = serv.FieldByName(QStringLiteral("servdtemi"))->AsDate();
    const QDateTime agora = DataHoraServidor();
    const auto contas = AbreConsulta(QStringLiteral("select opnf_conta_id, opnf_cc_id from opnf where opnfcod = :0"),
                                     kv::InteiroCampo(serv, "servopnfcod"));
    const auto conta = [&contas](const char *campo) -> std::optional<int> {
        const TField *f = contas->FieldByName(QString::fromLatin1(campo));
        return contas->IsEmpty() || f->IsNull() ? std::nullopt : std::optional(f->AsInteger());
    };

    kv::TituloPagar t;
    t.empresa = empresa;
    t.codigo = kv::NumeroTituloPagar(empresa);
    t.tipo = QStringLiteral("CPF");
    t.parceiro = t.credor = fornecedor;
    t.documento = numero;
    t.emissao = t.lancamento = QDateTime(emissao, QTime(0, 0));
    t.valor = kv::DecimalCampo(serv, "servvltotal");
    t.funcionario = CodigoUsuario;
    t.notaFiscal = QString::number(numero);
    t.conta = conta("opnf_conta_id");
    t.centroCusto = conta("opnf_cc_id");
    t.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("A");
    kv::LancaTituloPagar(t);
    ExecutaSQL(QStringLiteral("update cpr set cprservcod = :0 where cprcod = :1 and cprempparcod = :2"),
               QVariantList{kv::InteiroCampo(serv, "servcod"), t.codigo, empresa});

    kv::ParcelaPagar p;
    p.empresa = empresa;
    p.titulo = t.codigo;
    p.numero = 1;
    p.valor = t.valor;
    p.vencimento = vencimento;
    p.cobranca = kv::InteiroCampo(serv, "servtccod");
    p.situacao = autorizacao ? QStringLiteral("P") : QStringLiteral("E");
    p.lancamento = t.emissao;
    p.competencia = agora;
    p.vencimentoOriginal = agora.date();
    kv::LancaParcelaPagar(p);
    if (autorizacao)
        return;

    kv::DocumentoPagar doc;
    doc.empresa = empresa;
    doc.titulo = t.codigo;
    doc.parcela = 1;
    doc.tipo = QStringLiteral("CPF");
    doc.momento = agora;
    doc.funcionario = CodigoUsuario;
    doc.vencimento = doc.vencimentoOriginal = vencimento;
    doc.valor = t.valor;
    doc.cobranca = p.cobranca;
    doc.credor = fornecedor;
    doc.competencia = agora.date();
    doc.carteira = 1;
    doc.notaFiscal = t.notaFiscal;
    doc.conta = t.conta;
    doc.centroCusto = t.centroCusto;
    doc.emissao = t.emissao;
    kv::LancaDocumentoPagar(doc);
}

void TServicoServ::Excluir(int servcod)
{
    TControleTransacao::IniciarTransacao(this);
    try {
        // The bill's row, then its documents, stay locked to the end: a
        // settlement or a second deletion on another workstation waits, and
        // what it did before is read here.
        const auto bill = AbreConsulta(
            QStringLiteral("select servsta, servempparcod from serv where servcod = :0 for update"), servcod);
        if (bill->IsEmpty() || kv::TextoCampo(*bill, "servsta") == QLatin1String("EX"))
            throw Exception(QString::fromUtf8(kv::MensagemServicoJaExcluido));
        const int empresa = kv::InteiroCampo(*bill, "servempparcod");
        const auto documentos = AbreConsulta(
            QStringLiteral("select doccod, docsta from doc join cde on cdedoccod = doccod and cdecprpgcprempparcod = "
                           "docempparcod join cpr on cdecprpgcprcod = cprcod and cdecprpgcprempparcod = cprempparcod "
                           "where cprservcod = :0 and cprempparcod = :1 order by doccod for update of doc"),
            QVariantList{servcod, empresa});
        for (; !documentos->Eof(); documentos->Next())
            if (kv::TextoCampo(*documentos, "docsta") != QLatin1String("LA"))
                throw Exception(QString::fromUtf8(kv::MensagemFinanceiroServicoAlterado));
        ExecutaSQL(QStringLiteral("update serv set servsta = 'EX' where servcod = :0 "), servcod);
        ExecutaSQL(QStringLiteral("update cprpg set cprpgsta = 'X' where cprpgcprcod in (select cprcod from cpr where "
                                  "cprservcod = :0 and cprempparcod = :1) and cprpgcprempparcod = :2"),
                   QVariantList{servcod, empresa, empresa});
        for (documentos->First(); !documentos->Eof(); documentos->Next()) {
            const QVariantList chave{kv::InteiroCampo(*documentos, "doccod"), empresa};
            ExecutaSQL(QStringLiteral("update doc set docsta = 'EX' where doccod = :0 and docempparcod = :1 "), chave);
            ExecutaSQL(QStringLiteral("insert into docs (docsdocempparcod,docsdoccod,docsdocsta,docsd,docsfunparcod) "
                                      "values (:0,:1,'EX',now(),:2)"),
                       QVariantList{empresa, chave[0], CodigoUsuario});
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    }
}
