/*
 * Edits the default accounts the system posts to: the one confconta row for the whole installation
 * and two columns of the company's conf row. kCampos drives each field: its tab and position, the
 * dataset it binds to, its lookup and its place in the descriptions' statement. Both queries hold
 * changes in cached updates. Alterar puts both rows in edit; Gravar posts them, narrows each
 * update to the changed columns and applies both in one transaction. QConfContaAfterScroll reads
 * the descriptions again after opening, cancelling and saving.
 */
#include "finance/payables/TFormConfConta.h"

#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidarCampo.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

// The destructor clears it only while it points at this instance.
TFormConfConta *FormConfConta = nullptr;

namespace {

// Conta and Cobranca fields live in confconta and look up accounts or charge types. ContaEmpresa
// fields live in the company's conf row and look up accounts.
enum class Tipo { Conta, Cobranca, ContaEmpresa };

// aba indexes kAbas. alias names a join in the descriptions' statement, so each must differ from
// the others.
struct Definicao {
    const char *coluna;
    const char *rotulo;
    int aba;
    Tipo tipo;
    // The alias of its description in the descriptions' statement.
    const char *alias;
};

// Tab titles, indexed by Definicao::aba.
const char *const kAbas[] = {"Antecipação de Títulos", "Folha de Pagamento", "Transferências",
                             "Acerto de Caixa",        "Boleto",             "Acerto de caixa"};

// In the order of the descriptions' statement, the company's two last.
const Definicao kCampos[] = {
    {"cfcfolhasalariocontacod", "Salário:", 1, Tipo::Conta, "salario"},
    {"cfcfolhasalariofamcontacod", "Salárrio Família", 1, Tipo::Conta, "salariofam"},
    {"cfcfolhagratificacaocontacod", "Gratificação", 1, Tipo::Conta, "gratificacao"},
    {"cfcfolhaquinqueniocontacod", "Quinquênio", 1, Tipo::Conta, "quinquenio"},
    {"cfcfolhainsalubridadecontacod", "Adicional de Insalubridade", 1, Tipo::Conta, "insalubridade"},
    {"cfcfolhainssempregadorcontacod", "INSS", 1, Tipo::Conta, "inss"},
    {"cfcfolhavtempregadorcontacod", "Vale Transporte", 1, Tipo::Conta, "valetransporte"},
    {"cfcfolhavrempregadorcontacod", "Vale Refeição", 1, Tipo::Conta, "valerefeicao"},
    {"cfcfolhavaempregadorcontacod", "Vale Alimentação", 1, Tipo::Conta, "valealimentacao"},
    {"cfcfolhafgtscontacod", "FGTS", 1, Tipo::Conta, "fgts"},
    {"confcontatransfcxcontacod", "Informe a Conta para Transferências:", 2, Tipo::Conta, "transferencia"},
    {"confcontadifcxcontrcontacod", "Informe a Conta para Acerto de Caixa:", 3, Tipo::Conta, "acerto"},
    {"confcontaanteciptittaxa", "Informe a Conta para Antecipação de Títulos:", 0, Tipo::Conta, "antecipacao"},
    {"confcontaboliof", "IOF", 4, Tipo::Conta, "iof"},
    {"confcontaboljuros", "Juros / Multa / Encargos", 4, Tipo::Conta, "juros"},
    {"confcontaboltaxa", "Taxa", 4, Tipo::Conta, "taxa"},
    {"confconta_tc_sobra", "TC Sobra", 5, Tipo::Cobranca, "tc_sobra"},
    {"confconta_tc_falta", "TC Falta", 5, Tipo::Cobranca, "tc_falta"},
    {"confcontadebtransfcx", "Conta Debito", 3, Tipo::ContaEmpresa, "acerto_deb"},
    {"confcontacredtransfcx", "Conta Crédito", 3, Tipo::ContaEmpresa, "acerto_cred"},
};

// Every column read from and written back to confconta, including some with no field on screen. It
// is split on commas for the update's column list, and SoAsAlteradas keeps unchanged columns out
// of the write.
const char *const kColunasConfConta =
    "confcontacod, confcontafolhacontacod, confcontavalecontacod, confcontaestornocheqdev, confcontaanteciptittaxa, "
    "confcontatransfcxcontacod, confcontadifcxcontrcontacod, cfcfolhasalariocontacod, cfcfolhasalariofamcontacod, "
    "cfcfolhagratificacaocontacod, cfcfolhaquinqueniocontacod, cfcfolhainsalubridadecontacod, "
    "cfcfolhainssempregadorcontacod, cfcfolhavtempregadorcontacod, cfcfolhavrempregadorcontacod, "
    "cfcfolhavaempregadorcontacod, cfcfolhafgtscontacod, confcontaboliof, confcontaboljuros, confcontaboltaxa, "
    "confconta_tc_falta, confconta_tc_sobra";

TProvedorSQL provedorConta()
{
    // Inactive accounts can be neither typed nor chosen.
    return ProvedorSQL(QStringLiteral("select conta_descricao from conta where conta_id= :0 and conta_status<>'I' "),
                       QStringLiteral("select conta_id,conta_descricao as descricao ,conta_codigo as codigo_conta "
                                      ",gc_descricao as grupo from conta join grupo_conta on conta_gc_id = gc_id where "
                                      "conta_descricao like :0 and conta_status<>'I' order by conta_descricao"));
}

TProvedorSQL provedorCobranca()
{
    // Charge types have no status filter, so any of them can be typed or chosen.
    return ProvedorSQL(QStringLiteral("select tcdes from tc where tccod= :0 "),
                       QStringLiteral("select tccod,tcdes as descricao from tc where tcdes like :0 order by tcdes"));
}

bool editando(const TDataSet &ds)
{
    // True in edit or insert, the two states a post would store.
    return ds.State() == dsEdit || ds.State() == dsInsert;
}

} // namespace

TFormConfConta::TFormConfConta(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConfConta"));
    SetCaption(QStringLiteral("Configurações de Contas"));
    SetKeyPreview(true);
    resize(760, 430);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CONFIGURAÇÕES DE CONTAS [v24.09.27.01]"));

    const QString colunas = QString::fromLatin1(kColunasConfConta);
    QConfConta.SetName(QStringLiteral("QConfConta"));
    QConfConta.SetDatabase(vuzov);
    // Reads at most one row; when there is none, Alterar inserts it.
    QConfConta.SQL.SetText(QStringLiteral("select ") + colunas + QStringLiteral(" from confconta limit 1"));
    QConfConta.SetCachedUpdates(true);
    QConfConta.SetUpdateObject(&UsConfConta);
    QStringList listaColunas;
    for (const QString &c : colunas.split(QLatin1Char(',')))
        listaColunas << c.trimmed();
    kv::DefineAtualizacao(UsConfConta, QStringLiteral("confconta"), listaColunas, {QStringLiteral("confcontacod")});
    DsConfConta.SetDataSet(&QConfConta);
    // With AutoEdit off, typing into a field does not start an alteration; only Alterar does.
    DsConfConta.AutoEdit = false;

    // The company's key rides along, for the update to find its row.
    QConf.SetName(QStringLiteral("QConf"));
    QConf.SetDatabase(vuzov);
    QConf.SQL.SetText(QStringLiteral(
        "select confcontacredtransfcx, confcontadebtransfcx, confempparcod from conf where confempparcod = :0"));
    QConf.Params[0].SetAsInteger(0);
    QConf.SetCachedUpdates(true);
    QConf.SetUpdateObject(&UsConf);
    kv::DefineAtualizacao(UsConf, QStringLiteral("conf"),
                          {QStringLiteral("confcontacredtransfcx"), QStringLiteral("confcontadebtransfcx"),
                           QStringLiteral("confempparcod")},
                          {QStringLiteral("confempparcod")});
    DsConf.SetDataSet(&QConf);
    DsConf.AutoEdit = false;

    auto *botoes = new TPanel(this);
    botoes->SetName(QStringLiteral("PanelBotoes"));
    botoes->SetAlign(alBottom);
    botoes->SetHeight(40);
    bbAlterar = new TBitBtn(botoes, QStringLiteral("&Alterar"));
    bbAlterar->SetName(QStringLiteral("bbAlterar"));
    bbAlterar->SetBounds(8, 6, 100, 28);
    bbGravar = new TBitBtn(botoes, QStringLiteral("&Gravar"));
    bbGravar->SetName(QStringLiteral("bbGravar"));
    bbGravar->SetBounds(116, 6, 100, 28);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    // One counter per tab holds how many fields it already has, which fixes the slot of its next
    // field.
    std::vector<TTabSheet *> abas;
    std::vector<int> linhas;
    for (const char *titulo : kAbas) {
        auto *aba = new TTabSheet(PageControl1, QString::fromUtf8(titulo));
        aba->SetName(QStringLiteral("TabSheet%1").arg(abas.size() + 1));
        abas.push_back(aba);
        linhas.push_back(0);
    }
    for (const Definicao &d : kCampos) {
        const bool empresa = d.tipo == Tipo::ContaEmpresa;
        // Two columns of five on the payroll's tab; one elsewhere.
        const int linha = linhas[d.aba]++;
        // For example, FGTS, the tenth payroll field, has linha 9: x = 8 + 370 = 378 and y = 8 + 4
        // * 46 = 192.
        const int x = 8 + (linha / 5) * 370;
        const int y = 8 + (linha % 5) * 46;
        const QByteArray nome = QByteArray("DBEdit") + d.coluna;
        Campo c;
        c.coluna = QString::fromLatin1(d.coluna);
        // Company fields bind to DsConf and the rest to DsConfConta. Control names are built from
        // the column, so each one is distinct.
        c.codigo = kv::EditComRotulo(abas[d.aba], empresa ? &DsConf : &DsConfConta, nome.constData(), d.coluna,
                                     QString::fromUtf8(d.rotulo), x, y, 70);
        c.botao = kv::BotaoBusca(abas[d.aba], (QByteArray("bb") + d.coluna).constData(), x + 72, y + 16);
        c.descricao = kv::CaixaDescricao(abas[d.aba], (QByteArray("Edit") + d.coluna + "Des").constData(), x + 100,
                                         y + 16, 250);
        // ContaEmpresa fields share the account lookup; only Cobranca uses charge types.
        new TCriadorLookup(c.codigo, {c.descricao}, c.botao,
                           d.tipo == Tipo::Cobranca ? provedorCobranca() : provedorConta());
        // Campos keeps the order of kCampos, and QConfContaAfterScroll relies on that to match
        // descriptions to fields by index.
        Campos.push_back(c);
    }

    // A new row starts with key 0, and BeforePost sets 1 on insert, so the stored row has key 1.
    QConfConta.OnNewRecord = [](TDataSet *ds) { ds->FieldByName(QStringLiteral("confcontacod"))->SetAsInteger(0); };
    QConfConta.BeforePost = [this](TDataSet *ds) {
        VerificarCamposObrigatorios(&DsConfConta);
        // The installation's one row.
        if (ds->State() == dsInsert)
            ds->FieldByName(QStringLiteral("confcontacod"))->SetAsInteger(1);
    };
    // Removal is always refused with a message.
    QConfConta.BeforeDelete = [](TDataSet *) {
        throw Exception(QStringLiteral("Não é permitido remover esse registro!"));
    };
    QConfConta.AfterScroll = [this](TDataSet *ds) { QConfContaAfterScroll(ds); };
    // Giving up the alteration gives up both rows.
    QConfConta.AfterCancel = [this](TDataSet *) {
        // Descriptions the lookups changed during the alteration are read again from the stored
        // values.
        if (editando(QConf))
            QConf.Cancel();
        QConfContaAfterScroll(&QConfConta);
    };
    // A state change in either source recomputes the buttons, since one alteration spans both
    // rows.
    DsConfConta.OnStateChange = [this](TDataSource *s) { EstadoAlterado(s); };
    DsConf.OnStateChange = [this](TDataSource *s) { EstadoAlterado(s); };
    bbAlterar->OnClick = [this](TObject *s) { bbAlterarClick(s); };
    bbGravar->OnClick = [this](TObject *s) { bbGravarClick(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { TFormBase::FormClose(s, a); };
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsConfConta, k, PageControl1, this); };

    // Order matters: the company query needs the company code, and the descriptions and buttons
    // need both queries open.
    QConfConta.Open();
    QConf.Params[0].SetAsInteger(CodigoEmpresa);
    QConf.Open();
    QConfContaAfterScroll(&QConfConta);
    EstadoAlterado(&DsConfConta);
}

TFormConfConta::~TFormConfConta()
{
    if (FormConfConta == this)
        FormConfConta = nullptr;
}

const TFormConfConta::Campo *TFormConfConta::CampoDe(const QString &coluna) const
{
    // Linear search of Campos by column name; returns nullptr when no field has it.
    for (const Campo &c : Campos)
        if (c.coluna == coluna)
            return &c;
    return nullptr;
}

void TFormConfConta::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Each showing starts on the first tab.
    PageControl1->SetActivePageIndex(0);
}

void TFormConfConta::QConfContaAfterScroll(TDataSet *)
{
    // An account made inactive later still shows its description here.
    QStringList lista, juncoes;
    // Each confconta field adds a description column and a left join under its alias. For example,
    // iof gives iof.conta_descricao with 'left join conta iof on iof.conta_id = confcontaboliof'.
    // Company fields are left for the second statement.
    for (const Definicao &d : kCampos) {
        if (d.tipo == Tipo::ContaEmpresa)
            continue;
        const QString alias = QString::fromLatin1(d.alias);
        if (d.tipo == Tipo::Cobranca) {
            lista << alias + QStringLiteral(".tcdes");
            juncoes << QStringLiteral("left join tc %1 on %1.tccod = %2").arg(alias, QString::fromLatin1(d.coluna));
        } else {
            lista << alias + QStringLiteral(".conta_descricao");
            juncoes << QStringLiteral("left join conta %1 on %1.conta_id = %2").arg(alias, QString::fromLatin1(d.coluna));
        }
    }
    // Its parameter 1 is the key BeforePost gives the installation's row.
    const QVariantList descricoes =
        RetornaValor(QStringLiteral("select ") + lista.join(QStringLiteral(", ")) + QStringLiteral(" from confconta ")
                         + juncoes.join(QLatin1Char(' ')) + QStringLiteral(" where confcontacod = :0"),
                     1)
            .toList();
    // Debit comes before credit, matching the last two entries of kCampos.
    const QVariantList empresa =
        RetornaValor(QStringLiteral("select acerto_deb.conta_descricao, acerto_cred.conta_descricao from conf left "
                                    "join conta acerto_deb on acerto_deb.conta_id = confcontadebtransfcx left join "
                                    "conta acerto_cred on acerto_cred.conta_id = confcontacredtransfcx where "
                                    "confempparcod = :0"),
                     CodigoEmpresa)
            .toList();
    // The concatenation follows kCampos, so index i belongs to Campos[i]. If a statement returns
    // no row, its fields show blank, since value() past the end gives a null variant.
    const QVariantList todas = descricoes + empresa;
    for (size_t i = 0; i < Campos.size(); ++i)
        Campos[i].descricao->SetText(todas.value(int(i)).toString());
}

void TFormConfConta::EstadoAlterado(TDataSource *)
{
    // Alterar is available only while neither row is in edit; Gravar and the search buttons only
    // while one is.
    const bool alterando = editando(QConfConta) || editando(QConf);
    bbAlterar->SetEnabled(!alterando);
    bbGravar->SetEnabled(alterando);
    for (const Campo &c : Campos)
        c.botao->SetEnabled(alterando);
}

void TFormConfConta::bbAlterarClick(TObject *)
{
    // With no row, or one whose key is not positive, Alterar inserts; BeforePost then gives the
    // new row key 1.
    if (QConfConta.IsEmpty() || QConfConta.FieldByName(QStringLiteral("confcontacod"))->AsInteger() <= 0)
        QConfConta.Insert();
    else
        QConfConta.Edit();
    // The company row is only edited, never inserted, so a company without one cannot set its two
    // accounts here.
    if (!QConf.IsEmpty())
        QConf.Edit();
}

namespace {

// The rows are shared: another workstation may have set other accounts since
// this screen read them, so only the columns changed here go back.
void SoAsAlteradas(TQuery &q, TUpdateSQL &us, const QString &tabela, const QString &chave)
{
    QStringList atribuicoes;
    // Each non-key field whose value differs from its old value becomes a 'col = :col' assignment.
    // This runs after Post and before ApplyUpdates, while the cache still holds both values.
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TField *f = q.Fields()[i];
        if (f->FieldName() != chave && f->Value() != f->OldValue())
            atribuicoes << f->FieldName() + QStringLiteral(" = :") + f->FieldName();
    }
    // With nothing changed, the key is set to itself to keep the statement valid. For example, a
    // change to IOF alone gives 'update confconta set confcontaboliof = :confcontaboliof where
    // confcontacod = :OLD_confcontacod'.
    if (atribuicoes.isEmpty())
        atribuicoes << chave + QStringLiteral(" = :OLD_") + chave;
    us.ModifySQL.SetText(QStringLiteral("update %1 set %2 where %3 = :OLD_%3")
                             .arg(tabela, atribuicoes.join(QLatin1Char(',')), chave));
}

} // namespace

void TFormConfConta::bbGravarClick(TObject *)
{
    // Both rows in one transaction: neither is stored without the other.
    const bool gravado = kv::ComAviso([this] {
        // Posting first runs BeforePost's required-field check, and a failure there stops the save
        // before any transaction starts.
        for (TQuery *q : {&QConfConta, &QConf})
            if (editando(*q))
                q->Post();
        SoAsAlteradas(QConfConta, UsConfConta, QStringLiteral("confconta"), QStringLiteral("confcontacod"));
        SoAsAlteradas(QConf, UsConf, QStringLiteral("conf"), QStringLiteral("confempparcod"));
        TControleTransacao::IniciarTransacao(this);
        try {
            // A failure in either apply rolls back both and rethrows to ComAviso.
            QConfConta.ApplyUpdates();
            QConf.ApplyUpdates();
            TControleTransacao::ConfirmarTransacao(this);
        } catch (...) {
            TControleTransacao::DesfazerTransacao(this);
            throw;
        }
        // The caches are cleared only after the commit, so a failed save leaves the changes
        // pending.
        QConfConta.CommitUpdates();
        QConf.CommitUpdates();
    });
    // Descriptions are reloaded only when ComAviso reports that the save went through.
    if (gravado)
        QConfContaAfterScroll(&QConfConta);
}
