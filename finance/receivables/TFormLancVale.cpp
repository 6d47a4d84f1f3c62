/*
 * Enters, changes, deletes, finds and prints vales, stored as CRV titles whose charge type is a
 * 'VL' type, and lists open and settled vale documents on two more tabs. The record on the first
 * tab is held in Titulo and Empresa, with Editando marking an edit in progress and m_operacao the
 * clock reading taken when that edit began. HabilitaBotoes runs after every change of these to
 * refresh the buttons and the editable fields. Code fields take their lookup SQL from SqlCodigo
 * and are paired with description fields in Descricoes. Dados collects the fields for
 * kv::GravaVale, and MostraVale reloads everything from the database after a save, a delete, a
 * search or a list double-click.
 */
#include "finance/receivables/TFormLancVale.h"

#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "finance/receivables/FiltroBaixados.h"
#include "finance/receivables/PainelBaixados.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormLancVale *FormLancVale = nullptr;

namespace {

// Group codes in the order of RGGrupo's items; Dados picks one by index, and MostraVale maps the
// stored code back to an index.
const char *const kGrupos[] = {"FUN", "RCA", "MOT"};

// Reads a code field, giving 0 wherever CodigoDoFiltro yields no value, such as for a blank field.
int codigo(const TEdit *e, const char *campo)
{
    return kv::CodigoDoFiltro(e->Text(), QString::fromUtf8(campo)).value_or(0);
}

} // namespace

TFormLancVale::TFormLancVale(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormLancVale"));
    SetCaption(QStringLiteral("Lançamento de Vales"));
    SetKeyPreview(true);
    resize(1000, 620);
    // The operation time is read through Relogio and the vale search goes through Escolhe, both
    // members set here.
    Relogio = [] { return DataHoraServidor(); };
    Escolhe = &kv::EscolheLinhaBusca;
    Empresa = CodigoEmpresa;
    ToolBar1 = kv::BarraPadrao(this, {}, 72, 36);
    tbNovo = new TToolButton(ToolBar1, QStringLiteral("tbNovo"), QStringLiteral("&Novo"));
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbExcluir = new TToolButton(ToolBar1, QStringLiteral("tbExcluir"), QStringLiteral("&Excluir"));
    tbBuscar = new TToolButton(ToolBar1, QStringLiteral("tbBuscar"), QStringLiteral("&Buscar"));
    tbImprimir = new TToolButton(ToolBar1, QStringLiteral("tbImprimir"), QStringLiteral("&Imprimir"));
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    PageControl1 = new TPageControl(this);
    PageControl1->SetAlign(alClient);
    TabCadastro = new TTabSheet(PageControl1, QStringLiteral("Cadastro"));
    TabAbertos = new TTabSheet(PageControl1, QStringLiteral("Vales Abertos"));
    TabQuitados = new TTabSheet(PageControl1, QStringLiteral("Vales Quitados"));

    RGGrupo = kv::EscolhaEm(TabCadastro, "RGGrupo", "Grupo",
                            {QStringLiteral("Funcionário"), QStringLiteral("R.C.A."), QStringLiteral("Motorista")}, 0,
                            8, 8, 330, 3);
    // Caption of the partner code field, renamed to the chosen group by RGGrupo's click handler.
    LabelParceiro = kv::RotuloEm(TabCadastro, "Funcionário", 8, 64);
    // Creates a code field whose lookup SQL comes from SqlCodigo, registers its description field
    // in Descricoes for MostraDescricoes, and returns the code field.
    const auto lookup = [this](const char *nome, const char *rotulo, int x, int y) {
        kv::CodigoBusca c = kv::CodigoComLookup(TabCadastro, nome, rotulo, x, y,
                                                [this](QObject *s, quint8 t, QString &sql) { SqlCodigo(s, t, sql); });
        Descricoes[c.codigo] = c.descricao;
        return c.codigo;
    };
    EditParCod = lookup("EditParCod", "", 8, 64);
    EditContaCod = lookup("EditContaCod", "Conta", 340, 64);
    EditValor = kv::TextoFiltroEm(TabCadastro, "EditValor", "Valor Total", 8, 112, 110);
    EditObs = kv::TextoFiltroEm(TabCadastro, "EditObs", "Observação", 130, 112, 528);
    EditTCCod = lookup("EditTCCod", "Cob", 8, 160);
    EditCxCod = lookup("EditCxCod", "Caixa", 340, 160);
    EditCCCod = lookup("EditCCCod", "Centro de Custo", 672, 160);
    EditCodigo = kv::LeituraEm(TabCadastro, "EditCodigo", " Código => ", 480, 16, 90);
    DTPVencimento = kv::DataEm(TabCadastro, "DTPVencimento", 8, 216);
    DTPConciliacao = kv::DataEm(TabCadastro, "DTPConciliacao", 140, 216);
    CriaLista(Abertos, TabAbertos, false);
    CriaLista(Quitados, TabQuitados, true);
    // The partner code is cleared because SqlCodigo resolves it against the chosen group's own
    // table, where a code from another group need not exist. The index is clamped, so no selection
    // reads as Funcionário.
    RGGrupo->OnClick = [this](TObject *) {
        static const char *const rotulos[] = {"Funcionário", "R.C.A.", "Motorista"};
        LabelParceiro->SetCaption(QString::fromUtf8(rotulos[qBound(0, RGGrupo->ItemIndex(), 2)]));
        EditParCod->SetText(QString());
    };

    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Esc during an edit is consumed; once confirmed, it drops the typed changes by reloading the
    // vale from Titulo, and declining keeps the edit open. Every other key, and Esc outside an
    // edit, goes to TeclaForm.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) {
        if (k == Qt::Key_Escape && Editando) {
            k = 0;
            if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração no Vale?"), 16) == 6) {
                Editando = false;
                MostraVale(Titulo, Empresa);
            }
            return;
        }
        TeclaForm(nullptr, k, nullptr, this);
    };
    HabilitaBotoes();
}

TFormLancVale::~TFormLancVale()
{
    if (FormLancVale == this)
        FormLancVale = nullptr;
}

// Tipo 1 asks for the by-code query, which returns one description for the code bound as ':0'; any
// other tipo gives the search list, with ':0' as the description pattern. A control not handled
// here leaves sql untouched.
void TFormLancVale::SqlCodigo(QObject *controle, quint8 tipo, QString &sql)
{
    const bool porCodigo = tipo == 1;
    if (controle == EditParCod) {
        // Rows follow RGGrupo's items, so the partner must exist in the chosen group's table and
        // be an active ('A') partner.
        static const char *const tabelas[][2] = {{"fun", "funparcod"}, {"rca", "rcaparcod"}, {"mot", "motparcod"}};
        const auto &t = tabelas[qBound(0, RGGrupo->ItemIndex(), 2)];
        const QString juncao = QStringLiteral(" from par join %1 on %2 = parcod where parsit = 'A'")
                                   .arg(QLatin1String(t[0]), QLatin1String(t[1]));
        sql = porCodigo ? QStringLiteral("select pardes") + juncao + QStringLiteral(" and parcod=:0")
                        : QStringLiteral("select parcod as Codigo, pardes as Razão, parfan as Fantasia, parcnpjcpf as "
                                         "CNPJCPF")
                              + juncao + QStringLiteral(" and pardes like :0 order by pardes");
    } else if (controle == EditContaCod) {
        const QString contas = QStringLiteral(
            " from conta join grupo_conta on gc_id = conta_gc_id where coalesce(conta_status,'') <> 'I' and "
            "contaclassif in ('DESPESA_VENDA','FUNCIONARIO') and conta_tipo not in ('R','E')");
        sql = porCodigo ? QStringLiteral("select conta_descricao || ' (' || gc_descricao || ') - ' || case when "
                                         "conta_tipo not in ('R','E') then 'Credito' else 'Debito' end")
                              + contas + QStringLiteral(" and conta_id=:0")
                        : QStringLiteral("select conta_id as ID, conta_descricao as Descrição, conta_codigo as Código, "
                                         "gc_descricao as Grupo, gc_codigo as Cod_Grupo")
                              + contas + QStringLiteral(" and conta_descricao like :0 order by conta_descricao");
    } else if (controle == EditTCCod) {
        sql = porCodigo ? QStringLiteral("select tcdes from tc where tccod=:0 and tctdoc = 'VL'")
                        : QStringLiteral("select tccod as Código, tcdes as Descrição, case when tcbaidoc = 'S' then "
                                         "'BAIXA AUTOMATICA' else '' end as Baixa, case when tclancx = 'S' then 'LANC "
                                         "NO CAIXA' else '' end as Caixa from tc where tctdoc = 'VL' and tcdes like :0 "
                                         "order by tcdes");
    } else if (controle == EditCxCod) {
        sql = porCodigo ? QStringLiteral("select cxdes from cx where cxcod=:0")
                        : QStringLiteral("select cxcod as Código, cxdes as Descrição from cx where cxdes like :0 order "
                                         "by cxdes");
    } else if (controle == EditCCCod) {
        // Only cost centres at the maximum level configured for the session company qualify. That
        // company code is pasted into the text, so ':0' remains the only parameter of both
        // queries.
        const QString nivel = QStringLiteral(" and cc_nivel = (select conf_nivel_maximo_cc from conf where "
                                             "confempparcod = %1)")
                                  .arg(CodigoEmpresa);
        sql = porCodigo ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0") + nivel
                        : QStringLiteral("select cc_id as ID, cc_descricao as Descrição, cc_codigo as Código from "
                                         "centro_custo where cc_descricao like :0")
                              + nivel + QStringLiteral(" order by cc_descricao");
    }
}

// Refreshes every registered description: a code above 0 is looked up with its field's by-code
// SQL, while a blank, zero or unreadable code blanks the description.
void TFormLancVale::MostraDescricoes()
{
    for (auto it = Descricoes.cbegin(); it != Descricoes.cend(); ++it) {
        QString sql;
        SqlCodigo(it.key(), 1, sql);
        const int codigo = kv::CodigoDoFiltro(it.key()->Text(), QString()).value_or(0);
        it.value()->SetText(codigo > 0 ? RetornaValor(sql, codigo).toString() : QString());
    }
}

// Builds one list tab. Object names get the suffix 'Ab' or 'Qui', e.g. 'EditObsQui', so the
// controls of the two tabs do not clash. The charge-type filter and the 'D.Baixa' date option
// exist only on the settled tab, and SelecionarLista reads l.EditTCCod only when it is set.
void TFormLancVale::CriaLista(Lista &l, TTabSheet *aba, bool quitados)
{
    const char *sufixo = quitados ? "Qui" : "Ab";
    const auto nome = [sufixo](const char *base) { return QByteArray(base) + sufixo; };
    l.EditObs = kv::TextoFiltroEm(aba, nome("EditObs").constData(), "Obs", 8, 8, 160);
    l.EditValor = kv::TextoFiltroEm(aba, nome("EditValor").constData(), "Valor", 176, 8, 90);
    l.EditParCod = kv::TextoFiltroEm(aba, nome("EditParCod").constData(), "Parceiro", 274, 8, 90);
    if (quitados)
        l.EditTCCod = kv::TextoFiltroEm(aba, nome("EditTCCod").constData(), "Tipo de Cobrança", 372, 8, 90);
    l.RGData = kv::EscolhaEm(aba, nome("RGData").constData(), "Data",
                             quitados ? QStringList{QStringLiteral("D.Lanc"), QStringLiteral("D.Venc"),
                                                    QStringLiteral("D.Baixa")}
                                      : QStringList{QStringLiteral("D.Lanc"), QStringLiteral("D.Venc")},
                             1, 8, 52, 240, 3);
    l.DTP1 = kv::DataEm(aba, nome("DTP1").constData(), 256, 60);
    l.DTP2 = kv::DataEm(aba, nome("DTP2").constData(), 380, 60);
    l.CheckQualquerData = kv::CaixaEm(aba, nome("CheckQualquerData").constData(), "Qualquer Data", 504, 62, 120);
    l.RGOrdem = kv::EscolhaEm(aba, nome("RGOrdem").constData(), "Ordenar por",
                              {QStringLiteral("Dt.Venc"), QStringLiteral("Parceiro"), QStringLiteral("Valor"),
                               QStringLiteral("N.Fiscal"), QStringLiteral("Doc/Cheque")},
                              0, 632, 8, 340, 3);
    l.CheckCrescente = kv::CaixaEm(aba, nome("CheckCrescente").constData(), "Crescente", 632, 80, 100);
    l.CheckCrescente->SetChecked(true);
    auto *selecionar = new TButton(aba);
    selecionar->setObjectName(QString::fromLatin1(nome("BtnSelecionar")));
    selecionar->setText(QStringLiteral("&Selecionar"));
    selecionar->move(8, 104);
    // The buttons and the grid capture quitados, so one set of methods serves both tabs.
    selecionar->OnClick = [this, quitados](TObject *) { SelecionarLista(quitados); };
    auto *imprimir = new TButton(aba);
    imprimir->setObjectName(QString::fromLatin1(nome("BtnImprimir")));
    imprimir->setText(QStringLiteral("Imprimir"));
    imprimir->move(120, 104);
    imprimir->OnClick = [this, quitados](TObject *) { ImprimirLista(quitados); };
    l.Grade = kv::GradeEm(aba, nome("Grade").constData(), &l.Ds, 8, 140, 960, 330,
                          quitados ? std::initializer_list<std::pair<const char *, const char *>>{
                                         {"docdvenc", "Dt.Venc"}, {"docdpag", "Dt. Pag."}, {"atraso", "Atraso"},
                                         {"docv", "Valor"},       {"pardes", "Devedor"},   {"parfone", "Fone"},
                                         {"tctdoc", "COB"},       {"docsta", "Status"},    {"docobs", "Obs"},
                                         {"docdlan", "Dt. Lanc"}}
                                   : std::initializer_list<std::pair<const char *, const char *>>{
                                         {"docdvenc", "Dt.Venc"}, {"docv", "Valor"},   {"pardes", "Devedor"},
                                         {"parfone", "Fone"},     {"tctdoc", "COB"},   {"docsta", "Status"},
                                         {"docobs", "Obs"},       {"docdlan", "Dt.Lanc"}});
    l.Grade->OnDblClick = [this, quitados](TObject *) { AbrirDaLista(quitados); };
    l.Resumo = new TPanel(aba);
    l.Resumo->setObjectName(QString::fromLatin1(nome("PanelResumo")));
    l.Resumo->setGeometry(8, 476, 700, 24);
}

// Both list ranges start at the server's today; the due date takes kv::VencimentoPadraoVale of
// that day, and the conciliation date takes the day itself.
void TFormLancVale::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    const QDate hoje = DataHoraServidor().date();
    for (Lista *l : {&Abertos, &Quitados}) {
        l->DTP1->SetDate(hoje);
        l->DTP2->SetDate(hoje);
    }
    DTPVencimento->SetDate(kv::VencimentoPadraoVale(hoje));
    DTPConciliacao->SetDate(hoje);
}

// Novo and Buscar need no edit in progress, Alterar and Excluir also need a loaded vale (Titulo
// above 0), and Gravar needs an edit. The group and the cash box can change only while a new vale
// (Titulo 0) is being edited, so a stored vale keeps them.
void TFormLancVale::HabilitaBotoes()
{
    tbNovo->SetEnabled(!Editando);
    tbAlterar->SetEnabled(!Editando && Titulo > 0);
    tbExcluir->SetEnabled(!Editando && Titulo > 0);
    tbGravar->SetEnabled(Editando);
    tbBuscar->SetEnabled(!Editando);
    RGGrupo->setEnabled(Editando && Titulo == 0);
    EditCxCod->SetReadOnly(!(Editando && Titulo == 0));
}

// The operation time is taken from Relogio first, and the conciliation date follows it. The
// default account comes from the first confconta row and the cost centre from the logged-in user's
// employee record, each left blank when 0 or missing; the due date and the group keep their
// current values.
void TFormLancVale::tbNovoClick(TObject *)
{
    m_operacao = Relogio();
    Titulo = 0;
    Empresa = CodigoEmpresa;
    Editando = true;
    EditCodigo->SetText(QString());
    for (TEdit *e : {EditParCod, EditValor, EditObs, EditTCCod, EditCxCod})
        e->SetText(QString());
    const int conta = RetornaValor(QStringLiteral("select confcontavalecontacod from confconta limit 1")).toInt();
    EditContaCod->SetText(conta > 0 ? QString::number(conta) : QString());
    const int centro =
        RetornaValor(QStringLiteral("select funcentrocustocod from fun where funparcod = :0"), CodigoUsuario).toInt();
    EditCCCod->SetText(centro > 0 ? QString::number(centro) : QString());
    MostraDescricoes();
    DTPConciliacao->SetDate(m_operacao.date());
    HabilitaBotoes();
}

void TFormLancVale::tbAlterarClick(TObject *)
{
    if (Titulo <= 0)
        return;
    // A non-empty text from RecusaAlteracaoVale means the change is refused; the text is shown and
    // the form stays out of edit mode.
    const QString recusa = kv::RecusaAlteracaoVale(Titulo, Empresa);
    if (!recusa.isEmpty()) {
        Mensagem(recusa, 4);
        return;
    }
    m_operacao = Relogio();
    Editando = true;
    HabilitaBotoes();
}

// Each code field reads as 0 when blank or not a number, and the group is the kGrupos entry at
// RGGrupo's clamped index. Valor is set only when the total field has text; otherwise DadosVale's
// default stays. Dados runs inside tbGravarClick's try, so an Exception raised while reading the
// fields is shown as a message.
kv::DadosVale TFormLancVale::Dados() const
{
    kv::DadosVale v;
    v.Titulo = Titulo;
    v.Empresa = Empresa;
    v.Grupo = QString::fromLatin1(kGrupos[qBound(0, RGGrupo->ItemIndex(), 2)]);
    v.Parceiro = codigo(EditParCod, "Funcionário");
    v.Conta = codigo(EditContaCod, "Conta");
    v.CentroCusto = codigo(EditCCCod, "Centro de Custo");
    v.Cobranca = codigo(EditTCCod, "Cob");
    v.Caixa = codigo(EditCxCod, "Caixa");
    if (const QString t = EditValor->Text().trimmed(); !t.isEmpty())
        v.Valor = TextoParaValor(t, QStringLiteral("Valor Total"));
    v.Observacao = EditObs->Text();
    v.Vencimento = DTPVencimento->Date();
    v.Conciliacao = DTPConciliacao->Date();
    return v;
}

void TFormLancVale::tbGravarClick(TObject *)
{
    if (!Editando)
        return;
    try {
        const kv::DadosVale v = Dados();
        // A due date before the server's today needs the user's confirmation; declining leaves the
        // edit open.
        if (v.Vencimento < DataHoraServidor().date()
            && Mensagem(QStringLiteral("A data de vencimento é anterior à data atual. Deseja realmente lançar esta "
                                       "parcela?"),
                        16)
                   != 6)
            return;
        // Titulo takes the code GravaVale returns, so a new vale gets its code here before being
        // reloaded from the database. After an Exception, Editando stays true so the user can
        // correct the fields and save again.
        Titulo = kv::GravaVale(this, v, m_operacao, CodigoUsuario);
        Editando = false;
        MostraVale(Titulo, Empresa);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

// Refused during an edit; after the delete, MostraVale(0) resets the form to no vale.
void TFormLancVale::tbExcluirClick(TObject *)
{
    if (Titulo <= 0 || Editando)
        return;
    if (Mensagem(QStringLiteral("Deseja realmente excluir este Vale?"), 1) != 6)
        return;
    try {
        kv::ExcluiVale(this, Titulo, Empresa, CodigoUsuario);
        MostraVale(0);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormLancVale::tbBuscarClick(TObject *)
{
    if (Editando)
        return;
    QStringList linha;
    bool escolheu = false;
    kv::ComAviso([&] {
        // Only CRV titles with an instalment of a 'VL' charge type are offered, matched against
        // ':0' by their code as text. Columns 0 and 1 of the chosen line are the title and its
        // company, hence the size check.
        escolheu = Escolhe(QStringLiteral("select cprcod, cprempparcod, cprdocnum, cprdocserie, cprdlan, cprparcod, "
                                          "pardes, parfan as fantasia, to_char(cprvt, '9G999G990D99') as total, cprobs, "
                                          "cpr_notafiscal from cpr join par on parcod = cprparcod join cprpg on "
                                          "cprpgcprcod = cprcod and cprpgcprempparcod = cprempparcod join tc on tccod "
                                          "= cprpgtccod and tctdoc = 'VL' where cprtipo = 'CRV' and cast(cprcod as "
                                          "varchar(254)) like :0 order by cprcod"),
                           linha);
        if (escolheu && linha.size() > 1)
            MostraVale(StrToInt(linha.at(0)), StrToInt(linha.at(1)));
    });
}

// A company of 0 or less means the session company. The query reads the first instalment (cprpgcod
// 1) and, through its cde link, the document and the cash movement. Its ten columns come by
// position: partner, account, total, note, cost centre, charge type, due date, cash box,
// conciliation date and the doc_vale group.
void TFormLancVale::MostraVale(int titulo, int empresa)
{
    Titulo = titulo;
    Empresa = empresa > 0 ? empresa : CodigoEmpresa;
    EditCodigo->SetText(titulo > 0 ? QString::number(titulo) : QString());
    const QVariantList v = RetornaValor(
        QStringLiteral("select cprparcod, cpr_conta_id, cprvt, cprobs, cpr_cc_id, cprpgtccod, cprpgdvenc, cxmvcxcod, "
                       "cxmv_d_conc, doc_vale from cpr join cprpg on cprpgcprcod = cprcod and cprpgcprempparcod = "
                       "cprempparcod and cprpgcod = 1 left join cde on cdecprpgcprcod = cprcod and "
                       "cdecprpgcprempparcod = cprempparcod and cdecprpgcod = 1 left join doc on doccod = cdedoccod "
                       "left join cxmv on cxmvcod = doccxmvcod where cprcod = :0 and cprempparcod = :1"),
        QVariantList{titulo, Empresa})
                               .toList();
    // Zero or null codes show as blank fields; if the result holds fewer values, QList::value
    // reads the missing ones as empty QVariants and their fields go blank.
    const auto texto = [](const QVariant &x) { return x.toInt() > 0 ? x.toString() : QString(); };
    EditParCod->SetText(texto(v.value(0)));
    EditContaCod->SetText(texto(v.value(1)));
    EditValor->SetText(titulo > 0 ? v.value(2).toString() : QString());
    EditObs->SetText(v.value(3).toString());
    EditCCCod->SetText(texto(v.value(4)));
    EditTCCod->SetText(texto(v.value(5)));
    EditCxCod->SetText(texto(v.value(7)));
    MostraDescricoes();
    // Dates and group are set only for a stored vale, so resetting the form keeps the previous
    // dates. A group other than FUN or RCA, blank included, shows as Motorista.
    if (titulo > 0) {
        DTPVencimento->SetDate(v.value(6).toDate());
        DTPConciliacao->SetDate(v.value(8).toDate());
        const QString grupo = v.value(9).toString().trimmed();
        RGGrupo->SetItemIndex(grupo == QLatin1String("FUN") ? 0 : grupo == QLatin1String("RCA") ? 1 : 2);
    }
    HabilitaBotoes();
}

void TFormLancVale::tbImprimirClick(TObject *)
{
    // The button stays off while the receipt prints and comes back on afterwards, also after a
    // caught Exception, so a second click cannot start another print.
    tbImprimir->SetEnabled(false);
    try {
        const QString conta = RetornaValor(QStringLiteral("select conta_descricao || ' (' || gc_descricao || ')' from "
                                                          "conta join grupo_conta on gc_id = conta_gc_id where "
                                                          "conta_id = :0"),
                                           codigo(EditContaCod, "Conta"))
                                  .toString();
        kv::ImprimeReciboVale(Titulo, Empresa, conta);
    } catch (const Exception &e) {
        Mensagem(e.Message(), 8);
    }
    tbImprimir->SetEnabled(true);
}

void TFormLancVale::SelecionarLista(bool quitados)
{
    Lista &l = quitados ? Quitados : Abertos;
    kv::ComAviso([&] {
        kv::FiltroListaVale f;
        f.Empresa = CodigoEmpresa;
        f.Observacao = l.EditObs->Text().trimmed();
        f.Valor = l.EditValor->Text().trimmed();
        f.Parceiro = l.EditParCod->Text();
        if (l.EditTCCod)
            f.Cobranca = l.EditTCCod->Text();
        if (!l.CheckQualquerData->Checked()) {
            f.De = l.DTP1->Date();
            f.Ate = l.DTP2->Date();
        }
        // Both choices are clamped to the enum ranges 0 to 2 and 0 to 4; on the open tab RGData
        // has only two items, so its index stays within 0 to 1 there.
        f.TipoData = static_cast<kv::DataListaVale>(qBound(0, l.RGData->ItemIndex(), 2));
        f.Ordem = static_cast<kv::OrdemListaVale>(qBound(0, l.RGOrdem->ItemIndex(), 4));
        f.Crescente = l.CheckCrescente->Checked();
        auto q = quitados ? kv::AbreValesQuitados(f) : kv::AbreValesAbertos(f);
        q->FieldByName(QStringLiteral("docv"))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // The data source is pointed at the new query before l.Query takes it over, so the
        // previous query is released only once the grid no longer refers to it.
        l.Ds.SetDataSet(q.get());
        l.Query = std::move(q);
        l.Resumo->SetCaption(kv::TextoResumoVales(kv::ResumoDaLista(l.Query.get())));
    });
}

void TFormLancVale::AbrirDaLista(bool quitados)
{
    Lista &l = quitados ? Quitados : Abertos;
    // Ignored during an edit and on a list that is empty or was never selected.
    if (Editando || !l.Query || l.Query->IsEmpty())
        return;
    kv::ComAviso([&] {
        // The selected document's vale is found through its cde link within the session company.
        // If several titles link to it, the highest code wins, and nothing happens when none does.
        const int titulo =
            RetornaValor(QStringLiteral("select cdecprpgcprcod from cde where cdecprpgcprempparcod=:0 and cdedoccod=:1 "
                                        "order by cdecprpgcprcod desc limit 1"),
                         QVariantList{CodigoEmpresa, l.Query->FieldByName(QStringLiteral("doccod"))->AsInteger()})
                .toInt();
        if (titulo <= 0)
            return;
        MostraVale(titulo, CodigoEmpresa);
        PageControl1->SetActivePage(TabCadastro);
    });
}

void TFormLancVale::ImprimirLista(bool quitados)
{
    Lista &l = quitados ? Quitados : Abertos;
    if (!l.Query || l.Query->IsEmpty()) {
        Mensagem(QStringLiteral("Não há o que ser Impresso"), 8);
        return;
    }
    kv::ComAviso([&] {
        // The printout date comes from kv::DataImpressaoVale for the session company and the
        // server's today.
        kv::ImprimeListaVales(l.Query.get(), quitados, kv::DataImpressaoVale(CodigoEmpresa, DataHoraServidor().date()));
    });
}
