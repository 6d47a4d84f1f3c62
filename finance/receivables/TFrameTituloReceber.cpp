/*
 * Builds a frame that edits one receivable title and its instalments, working through a
 * TLancamentoReceber. That object holds the title dataset QCPR, the instalment dataset QCPRPg and
 * the cost-centre split in QueryRateio. The constructor lays out a header of data-bound edits with
 * code lookups, an instalment entry panel above a read-only grid, and a split grid with totals. It
 * also chains the datasets' state and scroll events to Estado and Atualiza. The panel's edits are
 * not bound: LancarParcela checks them and hands the values to Lancamento, ParcelaExistente loads
 * an existing instalment back into them, and LimpaPainel resets them. Generating, deleting,
 * cancelling and printing go through Lancamento, while the frame shows messages and moves focus.
 */
#include "finance/receivables/TFrameTituloReceber.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasData.h"
#include "core/RotinasForm.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookupGrid.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "finance/receivables/DocumentoFinanceiro.h"
#include "finance/receivables/TFormDivParc.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "shell/AjustesSessao.h"

namespace {

// Line break used inside the multi-line messages below.
const QString kQuebraTitulo = QStringLiteral("\r\n");
// Edit mask for the panel's two date edits; dataDigitada reads their text back through
// FormataData.
const QString kMascaraData = QStringLiteral("!99/99/9999;1;_");

// Cost centres are offered only at the level in NivelMaximoCentroCusto; the number is put into the
// SQL text itself, not passed as a parameter.
QString nivelCentroCusto()
{
    return QString::number(NivelMaximoCentroCusto);
}

// Display text of an account: description, group in parentheses, then "Credito" for types R and E
// or "Debito" otherwise, e.g. "Sales (Revenue) - Credito". The condition text follows the cast, as
// with the " as Descricao" alias.
QString sqlConta(const QString &condicao)
{
    return QStringLiteral("cast(conta_descricao||' ('||gc_descricao||')'||' - '||case when conta_tipo in ('R','E') "
                          "then 'Credito' else 'Debito' end as varchar(254))")
           + condicao;
}

// Both queries accept only accounts flagged conta_showtela_cpr, not inactive, and of types R or E.
TProvedorSQL provedorConta()
{
    return ProvedorSQL(
        QStringLiteral("select ") + sqlConta(QString())
            + QStringLiteral(" from conta join grupo_conta on conta_gc_id=gc_id where conta_id=:0 and "
                             "conta_showtela_cpr = 'S' and conta_status<>'I' and conta_tipo in ('R','E')"),
        QStringLiteral("select conta_id,") + sqlConta(QStringLiteral(" as Descricao"))
            + QStringLiteral(",conta_codigo,gc_descricao,gc_codigo from conta join grupo_conta on conta_gc_id=gc_id "
                             "where conta_descricao like :0 and conta_showtela_cpr = 'S' and conta_status<>'I' and "
                             "conta_tipo in ('R','E') order by conta_descricao"));
}



// Returns an invalid QDate when the formatted text is not a dd/MM/yyyy date; LancarParcela tests
// isValid on the result.
QDate dataDigitada(const TMaskEdit *edit)
{
    return QDate::fromString(FormataData(edit->Text()), QStringLiteral("dd/MM/yyyy"));
}


} // namespace

TProvedorSQL kv::ProvedorParceiroReceber()
{
    // The by-code query reads any partner, while the search also lists trade name and CNPJ/CPF
    // columns.
    return ProvedorSQL(QStringLiteral("select pardes from par where parcod=:0 "),
                       QStringLiteral("select parcod,pardes as Razão,parfan as Fantasia,parcnpjcpf as CNPJCPF from "
                                      "par where pardes like :0 order by pardes"));
}

TProvedorSQL kv::ProvedorCobrancaReceber()
{
    // The search adds two text columns, one showing whether the type writes off automatically and
    // one whether it posts to the cash register.
    return ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                       QStringLiteral("select tccod,tcdes,case when tcbaidoc='S' then 'BAIXA AUTOMATICA' else '-' end "
                                      "as baixa,case when tclancx='S' then 'LANC NO CAIXA' else '-' end as caixa from "
                                      "tc where tcdes like :0 order by tcdes"));
}

TFrameTituloReceber::TFrameTituloReceber(QWidget *parent, TLancamentoReceber *lancamento)
    : TFrame(parent), Lancamento(lancamento)
{
    SetName(QStringLiteral("FrameTituloReceber"));
    // m is the title's data module and ds its title source; every bound header edit below is tied
    // to ds.
    TDMCprCprpg *m = Lancamento->Titulo;
    TDataSource *ds = &m->DsCPR;
    auto *cabecalho = new TPanel(this);
    cabecalho->SetAlign(alTop);
    cabecalho->SetHeight(190);
    PanelCodigo = new TPanel(cabecalho);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetBounds(800, 4, 160, 22);
    // Places a label with its bound edit 16 pixels below it.
    const auto campo = [cabecalho, ds](const char *nome, const char *coluna, const char *rotulo, int x, int y,
                                       int largura) {
        kv::RotuloEm(cabecalho, rotulo, x, y);
        return kv::EditDoCampo(cabecalho, ds, nome, coluna, x, y + 16, largura);
    };
    const auto descricao = [cabecalho](const char *nome, int x, int y, int largura) {
        auto *e = new TEdit(cabecalho);
        e->SetName(QString::fromLatin1(nome));
        e->SetReadOnly(true);
        e->SetBounds(x, y + 16, largura, 22);
        return e;
    };
    // Places a "..." button 2 pixels to the right of the given widget, at its height.
    const auto botao = [cabecalho](const char *nome, const QWidget *junto) {
        auto *b = new TBitBtn(cabecalho);
        b->SetName(QString::fromLatin1(nome));
        b->SetCaption(QStringLiteral("..."));
        b->SetBounds(junto->x() + junto->width() + 2, junto->y(), 22, junto->height());
        return b;
    };
    DBEditEmp = campo("DBEditEmp", "cprempparcod", "Empresa", 8, 4, 60);
    bbEmp = botao("bbEmp", DBEditEmp);
    EditEmpDes = descricao("EditEmpDes", 96, 4, 300);
    DBEditPar = campo("DBEditPar", "cprparcod", "Parceiro", 8, 44, 60);
    bbPar = botao("bbPar", DBEditPar);
    EditParDes = descricao("EditParDes", 96, 44, 300);
    EditParFan = descricao("EditParFan", 400, 44, 200);
    DBEditConta = campo("DBEditConta", "cpr_conta_id", "Conta", 8, 84, 60);
    bbConta = botao("bbConta", DBEditConta);
    EditContaDes = descricao("EditContaDes", 96, 84, 300);
    DBEditCC = campo("DBEditCC", "cpr_cc_id", "Centro de Custo", 400, 84, 60);
    bbCC = botao("bbCC", DBEditCC);
    EditCCDes = descricao("EditCCDes", 488, 84, 220);
    kv::RotuloEm(cabecalho, "Carteira", 712, 84);
    // The portfolio has only a read-only description, filled by Atualiza; there is no code edit
    // for it here.
    EditCartDes = descricao("EditCartDes", 712, 84, 240);
    PanelRCA = new TPanel(cabecalho);
    PanelRCA->SetBounds(610, 4, 350, 40);
    kv::RotuloEm(PanelRCA, "R.C.A.", 0, 0);
    DBEditRCA = kv::EditDoCampo(PanelRCA, ds, "DBEditRCA", "cprrcaparcod", 0, 16, 60);
    bbRCA = new TBitBtn(PanelRCA);
    bbRCA->SetName(QStringLiteral("bbRCA"));
    bbRCA->SetCaption(QStringLiteral("..."));
    bbRCA->SetBounds(62, 16, 22, 22);
    EditRCADes = new TEdit(PanelRCA);
    EditRCADes->SetName(QStringLiteral("EditRCADes"));
    EditRCADes->SetReadOnly(true);
    EditRCADes->SetBounds(88, 16, 250, 22);
    DBEditDLan = campo("DBEditDLan", "cprdlan", "Dt.Lançamento", 8, 124, 90);
    // Launch date and type are always read-only, since Estado does not change them.
    DBEditDLan->SetReadOnly(true);
    DBEditDEmi = campo("DBEditDEmi", "cprdemi", "Dt.Emissão", 104, 124, 90);
    DBEditVT = campo("DBEditVT", "cprvt", "Valor Total", 200, 124, 90);
    kv::RotuloEm(cabecalho, "Qt.Parcelas", 296, 124);
    EditQtParc = new TEdit(cabecalho);
    EditQtParc->SetName(QStringLiteral("EditQtParc"));
    EditQtParc->SetBounds(296, 140, 60, 22);
    DBEditTipo = campo("DBEditTipo", "cprtipo", "Tipo", 362, 124, 50);
    DBEditTipo->SetReadOnly(true);
    DBEditDocNum = campo("DBEditDocNum", "cprdocnum", "N.Fiscal", 418, 124, 80);
    DBEditSerie = campo("DBEditSerie", "cprdocserie", "Série", 504, 124, 40);
    DBEditNotaFiscal = campo("DBEditNotaFiscal", "cpr_notafiscal", "Número - Complementar", 550, 124, 140);
    DBEditNotaFiscal->SetHint(QStringLiteral("Aceita Texto"));
    DBEditObs = campo("DBEditObs", "cprobs", "Observação", 696, 124, 260);

    // Each lookup ties a code edit to its description edit and "..." button through a pair of
    // queries, by code and by description.
    new TCriadorLookup(DBEditEmp, {EditEmpDes}, bbEmp,
                       ProvedorSQL(QStringLiteral("select pardes from emp join par on empparcod=:0 and empparcod=parcod"),
                                   QStringLiteral("select empparcod,pardes as Razão,parcnpjcpf as CNPJ from emp join "
                                                  "par on empparcod=parcod and pardes like :0 order by pardes")));
    new TCriadorLookup(DBEditPar, {EditParDes}, bbPar, kv::ProvedorParceiroReceber());
    new TCriadorLookup(DBEditConta, {EditContaDes}, bbConta, provedorConta());
    new TCriadorLookup(
        DBEditCC, {EditCCDes}, bbCC,
        ProvedorSQL(QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and cc_nivel = ") + nivelCentroCusto(),
                    QStringLiteral("select cc_id,cc_descricao,cc_codigo from centro_custo where cc_descricao like :0 "
                                   "and cc_nivel = ")
                        + nivelCentroCusto() + QStringLiteral(" order by cc_descricao")));
    new TCriadorLookup(DBEditRCA, {EditRCADes}, bbRCA,
                       ProvedorSQL(QStringLiteral("select pardes as Descricao from rca join par on rcaparcod =:0 and "
                                                  "rcaparcod=parcod"),
                                   QStringLiteral("select rcaparcod as Código, pardes as Descricao from rca join par on "
                                                  "pardes like :0 and rcaparcod=parcod order by Descricao")));

    // The issue date may not come after the launch.
    DBEditDEmi->OnExit = [this](TObject *) {
        TField *emi = Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprdemi"));
        TField *lan = Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprdlan"));
        // The check runs only while a title is being inserted.
        if (Lancamento->Inserindo() && !emi->IsNull() && emi->AsDateTime() > lan->AsDateTime()) {
            Mensagem(QStringLiteral("A data de emissão não pode ser posterior à data atual."), 4);
            DBEditDEmi->SetFocus();
        }
    };
    DBEditVT->OnExit = [this](TObject *) {
        TField *vt = Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprvt"));
        // A missing or non-positive total is set to zero and focus goes back to the total.
        if (Lancamento->Editando() && (vt->IsNull() || vt->AsDecimal() <= kv::Decimal(0))) {
            vt->SetAsInteger(0);
            Mensagem(QStringLiteral("Valor deve ser maior que zero."), 4);
            DBEditVT->SetFocus();
        }
    };
    // The text on entry lets OnExit tell whether the quantity was changed.
    EditQtParc->OnEnter = [this](TObject *) { m_quantidadeEntrada = EditQtParc->Text(); };
    EditQtParc->OnExit = [this](TObject *) {
        TField *vt = Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprvt"));
        // Complains only while inserting, after the quantity changed, and when the total is
        // missing or not positive; it then clears the quantity as well as zeroing the total.
        if (!Lancamento->Inserindo() || EditQtParc->Text() == m_quantidadeEntrada
            || (!vt->IsNull() && vt->AsDecimal() > kv::Decimal(0)))
            return;
        vt->SetAsInteger(0);
        EditQtParc->SetText(QString());
        Mensagem(QStringLiteral("Valor deve ser maior que zero"), 4);
        DBEditVT->SetFocus();
    };
    EditQtParc->OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        if (tecla == VK_RETURN) {
            // The key is zeroed so Enter does nothing further; generation then runs only while
            // inserting.
            tecla = 0;
            if (Lancamento->Inserindo())
                GerarParcelas();
        }
    };

    PageControl2 = new TPageControl(this);
    PageControl2->SetAlign(alClient);
    TabParcelas = new TTabSheet(PageControl2, QStringLiteral("Parcelas"));
    TabRateio = new TTabSheet(PageControl2, QStringLiteral("Rateio"));
    auto *painel = new TPanel(TabParcelas);
    painel->SetAlign(alTop);
    painel->SetHeight(48);
    const auto editPainel = [painel](const char *nome, const char *rotulo, int x, int largura) {
        kv::RotuloEm(painel, rotulo, x, 2);
        auto *e = new TEdit(painel);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 18, largura, 22);
        return e;
    };
    const auto dataPainel = [painel](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(painel, rotulo, x, 2);
        auto *e = new TMaskEdit(painel);
        e->SetName(QString::fromLatin1(nome));
        e->SetEditMask(kMascaraData);
        e->SetBounds(x, 18, 90, 22);
        return e;
    };
    EditParc = editPainel("EditParc", "Parcela", 8, 40);
    // Together with the digits-only filter set below, an instalment number has at most two digits.
    EditParc->SetMaxLength(2);
    EditValor = editPainel("EditValor", "Valor", 54, 90);
    EditVenc = dataPainel("EditVenc", "Dt.Vencimento", 150);
    EditTC = editPainel("EditTC", "Tipo de Cobrança", 246, 50);
    bbTC = new TBitBtn(painel);
    bbTC->SetName(QStringLiteral("bbTC"));
    bbTC->SetCaption(QStringLiteral("..."));
    bbTC->SetBounds(298, 18, 22, 22);
    EditTCDes = editPainel("EditTCDes", "", 322, 200);
    EditTCDes->SetReadOnly(true);
    EditComp = dataPainel("EditComp", "Dt.Competência", 528);
    new TCriadorLookup(EditTC, {EditTCDes}, bbTC, kv::ProvedorCobrancaReceber());
    EditParc->OnEnter = [this](TObject *) { m_parcelaEntrada = EditParc->Text(); };
    EditParc->OnExit = [this](TObject *) { ParcelaExistente(); };
    EditValor->OnExit = [this](TObject *) {
        // A blank value becomes "0,00", which passes the numeric test in LancarParcela and is then
        // refused as not positive.
        if (EditValor->Text().trimmed().isEmpty())
            EditValor->SetText(QStringLiteral("0,00"));
    };
    EditComp->OnKeyDown = [this](TObject *, quint16 &tecla, TShiftState) {
        // Enter in the last panel field, the competence date, posts the instalment.
        if (tecla == VK_RETURN) {
            tecla = 0;
            LancarParcela();
        }
    };
    DBGridParcelas = kv::GradeEm(TabParcelas, "DBGridParcelas", &m->DsCPRPg, 0, 0, 0, 0,
                                 {{"cprpgsta", "Status"},
                                  {"cprpgcod", "Parc"},
                                  {"cprpgv", "Valor"},
                                  {"cprpgtccod", "ID.Cobrança"},
                                  {"tcdes", "Cobrança"},
                                  {"cprpgdvenc", "Dt.Venc"},
                                  {"cprpg_d_competencia", "Dt.Competência"}});
    DBGridParcelas->SetAlign(alClient);
    DBGridParcelas->SetReadOnly(true);
    DBGridParcelas->OnDblClick = [this](TObject *) {
        // A double click loads the selected instalment only while editing and when the title has
        // instalments.
        if (!Lancamento->Editando() || Lancamento->QuantidadeParcelas() == 0)
            return;
        EditParc->SetText(Lancamento->Titulo->QCPRPg.FieldByName(QStringLiteral("cprpgcod"))->AsString());
        // Clearing the entry text keeps ParcelaExistente from taking the number as unchanged, so
        // it is looked up even when it equals the previous one.
        m_parcelaEntrada.clear();
        ParcelaExistente();
    };

    DBGridRateio = kv::GradeEm(TabRateio, "DBGridRateio", &Lancamento->DsRateio, 0, 0, 0, 0,
                               {{"rc_cc_id", "Centro de Custo"},
                                {"cc_descricao", "Descrição"},
                                {"rc_perc", "Percentual"},
                                {"valor", "Valor"}});
    DBGridRateio->SetAlign(alClient);
    auto *rodape = new TPanel(TabRateio);
    rodape->SetAlign(alBottom);
    rodape->SetHeight(24);
    kv::RotuloEm(rodape, "Total:", 8, 4);
    LabelTotalPerc = kv::RotuloEm(rodape, "0,00", 120, 4);
    LabelTotalValor = kv::RotuloEm(rodape, "0,00", 240, 4);
    // Split totals are recomputed after every post and every delete on the split.
    Lancamento->QueryRateio.AfterPost = [this](TDataSet *) { TotalizarRateio(); };
    Lancamento->QueryRateio.AfterDelete = [this](TDataSet *) { TotalizarRateio(); };
    // The cost-centre column is checked like a code edit, of the company's
    // level only; Space opens its search.
    m_lookupRateio = std::make_unique<TCriadorLookupGrid>(DBGridRateio);
    m_lookupRateio->AdicionarColuna(
        DBGridRateio->Columns(0),
        [](QObject *, int, quint8 tipo, QString &sql) {
            // Type 1 asks for the by-code query and any other type for the search, both limited to
            // the same cost-centre level.
            sql = tipo == 1 ? QStringLiteral("select cc_descricao from centro_custo where cc_id=:0 and cc_nivel = ")
                                  + nivelCentroCusto()
                            : QStringLiteral("select cc_id,cc_descricao from centro_custo where cc_descricao like :0 "
                                             "and cc_nivel = ")
                                  + nivelCentroCusto() + QStringLiteral(" order by cc_descricao");
        },
        {Lancamento->QueryRateio.FieldByName(QStringLiteral("cc_descricao"))});
    // The user types the percentage or the amount of each share.
    DBGridRateio->OnColExit = [this, antes = DBGridRateio->OnColExit](TObject *s) {
        // Any handler that was already installed runs first.
        if (antes)
            antes(s);
        TField *f = DBGridRateio->SelectedField();
        // Acts only while a split row is being edited or inserted.
        if (!f || (Lancamento->QueryRateio.State() != dsEdit && Lancamento->QueryRateio.State() != dsInsert))
            return;
        // Editing the percentage lets Lancamento recompute from it; editing the amount hands the
        // typed value over, with errors reported by kv::ComAviso.
        if (f->FieldName() == QLatin1String("rc_perc"))
            Lancamento->PercentualAlterado();
        else if (f->FieldName() == QLatin1String("valor"))
            kv::ComAviso([this, f] { Lancamento->ValorRateioAlterado(f->AsDecimal()); });
    };

    // Every state change of the title source re-runs Estado, so the controls follow insert, edit
    // and browse.
    m->DsCPR.OnStateChange = [this](TDataSource *) { Estado(); };
    m->QCPR.AfterScroll = [this, antes = m->QCPR.AfterScroll](TDataSet *d) {
        // The module's own scroll handler runs before the frame reloads its descriptions.
        antes(d);
        Atualiza();
    };
    // What each field takes as it is typed; the focus colours with it.
    (new TCompCtrl(DBEditVT))->AceitarNumeros();
    (new TCompCtrl(EditValor))->AceitarNumeros();
    // Document number, quantity and instalment number take digits only.
    for (QWidget *e : std::initializer_list<QWidget *>{DBEditDocNum, EditQtParc, EditParc})
        (new TCompCtrl(e))->AceitarDigitos();
    for (QWidget *e : std::initializer_list<QWidget *>{DBEditSerie, DBEditNotaFiscal, DBEditObs})
        (new TCompCtrl(e))->AceitarMaiusculasSemAcento();
    PageControl2->SetActivePage(TabParcelas);
    // Starts with an empty panel, dated today when a connection is open.
    LimpaPainel();
}

void TFrameTituloReceber::Estado()
{
    const bool inserindo = Lancamento->Inserindo();
    const bool editando = Lancamento->Editando();
    // A title counts as coming from an invoice when its cprnfcod is above zero.
    const bool deNota = Lancamento->Titulo->QCPR.Active()
                        && Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprnfcod"))->AsInteger() > 0;
    Lancamento->DsRateio.AutoEdit = editando;
    DBGridRateio->SetReadOnly(!editando);
    EditQtParc->SetReadOnly(!editando);
    // The RCA can be set only while inserting.
    DBEditRCA->SetEnabled(inserindo);
    bbRCA->SetEnabled(inserindo);
    bbConta->SetEnabled(editando);
    bbCC->SetEnabled(editando);
    bbTC->SetEnabled(editando);
    for (QWidget *w : std::initializer_list<QWidget *>{EditParc, EditValor, EditVenc, EditTC, EditComp})
        w->setEnabled(editando);
    // The title's origin fields stay editable on insert, and on edit only when the title does not
    // come from an invoice. For example, editing a title with cprnfcod 15 makes the total,
    // document number, company and partner read-only.
    const bool origem = inserindo || (editando && !deNota);
    for (TDBEdit *e : {DBEditVT, DBEditDocNum, DBEditEmp, DBEditPar})
        e->SetReadOnly(!origem);
    bbEmp->SetEnabled(origem);
    bbPar->SetEnabled(origem);
}

void TFrameTituloReceber::Atualiza()
{
    TDataSet *t = &Lancamento->Titulo->QCPR;
    const QString tipo = t->FieldByName(QStringLiteral("cprtipo"))->AsString().trimmed();
    // The type's hint is set only when kv::DescricaoTipoDocumento has a text for it; otherwise the
    // previous hint stays.
    if (!kv::DescricaoTipoDocumento(tipo).isEmpty())
        DBEditTipo->SetHint(kv::DescricaoTipoDocumento(tipo));
    PanelCodigo->SetCaption(QStringLiteral(" Código => ") + QString::number(t->FieldByName(QStringLiteral("cprcod"))->AsInteger()));
    // The key is [cprcod, cprempparcod] for :0 and :1 of the description query. The count query
    // takes the company as :0, so it gets the two values swapped.
    const QVariantList chave{t->FieldByName(QStringLiteral("cprcod"))->AsInteger(),
                             t->FieldByName(QStringLiteral("cprempparcod"))->AsInteger()};
    // One query fills the seven description edits in the order of its select columns.
    PreencheControles(
        QStringLiteral("select (select pardes from par where parcod = cprempparcod), (select pardes from par where "
                       "parcod = cprparcod), (select parfan from par where parcod = cprparcod), (select "
                       "conta_descricao||' ('||gc_descricao||')' from conta join grupo_conta on conta_gc_id = gc_id "
                       "where conta_id = cpr_conta_id), (select cart_descricao from carteiras where cart_codigo = "
                       "cpr_cart_codigo), (select cc_descricao from centro_custo where cc_id = cpr_cc_id), (select "
                       "pardes from par where parcod = cprrcaparcod) from cpr where cprcod = :0 and cprempparcod = :1"),
        chave, {EditEmpDes, EditParDes, EditParFan, EditContaDes, EditCartDes, EditCCDes, EditRCADes});
    // The quantity shown is counted in the database, not taken from the open instalment dataset.
    EditQtParc->SetText(
        RetornaValor(QStringLiteral("select count(*) from cprpg where cprpgcprempparcod=:0 and cprpgcprcod=:1"),
                     QVariantList{chave[1], chave[0]})
            .toString());
    TotalizarRateio();
}

void TFrameTituloReceber::TotalizarRateio()
{
    const kv::TotaisRateio t = Lancamento->TotalizarRateio();
    LabelTotalPerc->SetCaption(t.Percentual.format(u"#,##0.00"));
    LabelTotalValor->SetCaption(t.Valor.format(u"#,##0.00"));
}

void TFrameTituloReceber::GerarParcelas()
{
    // Instalments are generated only from a positive total; otherwise this clears the quantity and
    // focuses the total, as the quantity's OnExit does.
    TField *vt = Lancamento->Titulo->QCPR.FieldByName(QStringLiteral("cprvt"));
    if (vt->IsNull() || vt->AsDecimal() <= kv::Decimal(0)) {
        vt->SetAsInteger(0);
        EditQtParc->SetText(QString());
        Mensagem(QStringLiteral("Valor deve ser maior que zero."), 4);
        DBEditVT->SetFocus();
        return;
    }
    // The dialog's first due date, interval in days, same-day flag and collection type are read
    // after it closes.
    TFormDivParc dialogo;
    dialogo.ShowModal();
    kv::ComAviso([&] {
        if (!Lancamento->GerarParcelas(kv::NumeroDigitado(EditQtParc->Text()), dialogo.DtVenc->Date(),
                                       kv::NumeroDigitado(dialogo.EditDias->Text()), dialogo.CheckMesmodia->Checked(),
                                       kv::NumeroDigitado(dialogo.EditTCCod->Text()))) {
            // When Lancamento refuses to generate, the quantity is cleared for another try.
            EditQtParc->SetText(QString());
            EditQtParc->SetFocus();
        }
    });
}

void TFrameTituloReceber::LancarParcela()
{
    // The whole check-and-post runs in kv::ComAviso, so an exception from the lookups or from
    // Lancamento is reported, not propagated.
    kv::ComAviso([&] {
        const QDate vencimento = dataDigitada(EditVenc);
        if (!vencimento.isValid()) {
            // The raw text goes to ValidaData, whose result is not used here, and focus returns to
            // the due date.
            ValidaData(EditVenc->Text());
            EditVenc->SetFocus();
            return;
        }
        // The competence date is parsed first and then checked through ValidaData on the formatted
        // text.
        const QDate competencia = dataDigitada(EditComp);
        if (!ValidaData(FormataData(EditComp->Text()))) {
            EditComp->SetFocus();
            return;
        }
        // The panel's own order of refusals, each focusing its field.
        if (EditParc->Text().trimmed().isEmpty()) {
            Mensagem(QStringLiteral("Informe o número da parcela."), 4);
            EditParc->SetFocus();
            return;
        }
        if (!kv::TextoNumerico(EditValor->Text())) {
            Mensagem(ValorInvalidoCampo(QStringLiteral("Valor")), 4);
            EditValor->SetFocus();
            return;
        }
        const kv::Decimal valor = TextoParaValor(EditValor->Text());
        if (valor <= kv::Decimal(0)) {
            Mensagem(QStringLiteral("O valor da parcela deve ser maior que zero."), 4);
            EditValor->SetFocus();
            return;
        }
        if (kv::NumeroDigitado(EditTC->Text()) <= 0) {
            Mensagem(QStringLiteral("Informe o tipo de cobrança da parcela."), 4);
            EditTC->SetFocus();
            return;
        }
        // A past due date is questioned only when PerguntaVencimentoPassado is set and the date is
        // before the server's today. Declining leaves the panel filled and focuses the competence
        // date.
        if (PerguntaVencimentoPassado && vencimento < DataHoraServidor().date()
            && Mensagem(QStringLiteral("A data de vencimento é anterior à data de hoje.") + kQuebraTitulo
                            + QStringLiteral("Deseja lançar mesmo assim?"),
                        16)
                   != 6) {
            EditComp->SetFocus();
            return;
        }
        // When Lancamento refuses the instalment, the panel keeps its values and focus goes to the
        // due date.
        if (!Lancamento->LancarParcela(kv::NumeroDigitado(EditParc->Text()), valor, vencimento,
                                       kv::NumeroDigitado(EditTC->Text()), competencia)) {
            EditVenc->SetFocus();
            return;
        }
        LimpaPainel();
        // While inserting, the quantity edit follows the number of instalments already entered.
        if (Lancamento->Inserindo())
            EditQtParc->SetText(QString::number(Lancamento->QuantidadeParcelas()));
        EditParc->SetFocus();
    });
}

void TFrameTituloReceber::ParcelaExistente()
{
    const QString texto = EditParc->Text().trimmed();
    // Nothing happens when the number is empty or unchanged since the field was entered, or when
    // Lancamento finds no such instalment.
    if (texto == m_parcelaEntrada.trimmed() || texto.isEmpty())
        return;
    if (!Lancamento->LocalizaParcela(kv::NumeroDigitado(texto)))
        return;
    const QString escolha = RegistroExistente();
    TDataSet *p = &Lancamento->Titulo->QCPRPg;
    const bool baixada = p->FieldByName(QStringLiteral("cprpgsta"))->AsString() == kv::StatusParcela::Baixada;
    // Choosing to change loads the instalment into the panel, unless it is written off. Its number
    // becomes the entry text, so leaving the field again does not ask again.
    if (escolha == QLatin1String("mrAlterar")) {
        if (baixada) {
            Mensagem(QStringLiteral("Esta parcela já foi baixada. Não poderá ser alterada."), 4);
            return;
        }
        EditValor->SetText(p->FieldByName(QStringLiteral("cprpgv"))->AsDecimal().format(u"#,##0.00"));
        EditVenc->SetText(p->FieldByName(QStringLiteral("cprpgdvenc"))->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        const TField *comp = p->FieldByName(QStringLiteral("cprpg_d_competencia"));
        EditComp->SetText(comp->IsNull() ? QString() : comp->AsDate().toString(QStringLiteral("dd/MM/yyyy")));
        EditTC->SetText(p->FieldByName(QStringLiteral("cprpgtccod"))->AsString());
        EditTCDes->SetText(p->FieldByName(QStringLiteral("tcdes"))->AsString());
        m_parcelaEntrada = texto;
        return;
    }
    // A failed delete shows the error and leaves the panel as it is. A successful delete, and any
    // other choice, clears the panel.
    if (escolha == QLatin1String("mrExcluir")) {
        try {
            Lancamento->ExcluirParcela();
            if (Lancamento->Inserindo())
                EditQtParc->SetText(QString::number(Lancamento->QuantidadeParcelas()));
        } catch (const Exception &e) {
            Mensagem(e.Message(), 4);
            return;
        }
    }
    LimpaPainel();
}

void TFrameTituloReceber::LimpaPainel()
{
    for (TEdit *e : {EditParc, EditValor, EditTC, EditTCDes})
        e->SetText(QString());
    // The dates default to the server's date only when vuzov is connected, and are left blank
    // otherwise.
    const QString hoje = vuzov && vuzov->Connected() ? DataHoraServidor().date().toString(QStringLiteral("dd/MM/yyyy"))
                                                     : QString();
    EditVenc->SetText(hoje);
    EditComp->SetText(hoje);
    m_parcelaEntrada.clear();
}


// Only the account, partner and collection-type edits are rechecked; focus on any other control
// does nothing.
void TFrameTituloReceber::ConfereCodigoFocado(QWidget *foco)
{
    if (foco == DBEditConta)
        ConfereCodigo(DBEditConta, provedorConta());
    else if (foco == DBEditPar)
        ConfereCodigo(DBEditPar, kv::ProvedorParceiroReceber());
    else if (foco == EditTC)
        ConfereCodigo(EditTC, kv::ProvedorCobrancaReceber());
}

// Returns true when a cancel was handled, whether or not the user confirmed, and false only when
// nothing is being edited. A split being edited is handled before the title.
bool TFrameTituloReceber::Desiste()
{
    TQuery &rateio = Lancamento->QueryRateio;
    if (rateio.State() == dsEdit || rateio.State() == dsInsert) {
        if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração no rateio?"), 16) == 6)
            rateio.Cancel();
        return true;
    }
    if (!Lancamento->Editando())
        return false;
    if (Mensagem(QStringLiteral("Deseja realmente cancelar a alteração na conta?"), 16) == 6) {
        TDataSet *t = &Lancamento->Titulo->QCPR;
        // The title and company codes are read before Cancel discards the pending changes, so the
        // title is reopened with those codes.
        const int titulo = t->FieldByName(QStringLiteral("cprcod"))->AsInteger();
        const int empresa = t->FieldByName(QStringLiteral("cprempparcod"))->AsInteger();
        t->Cancel();
        Lancamento->Abre(titulo, empresa);
    }
    return true;
}

int kv::NumeroDigitado(const QString &texto)
{
    // Conversion of typed numbers is left to TextoParaInteiro.
    return TextoParaInteiro(texto);
}

TFrameTituloReceber::~TFrameTituloReceber() = default;

void TFrameTituloReceber::Novo()
{
    // Lancamento starts the new title; the quantity is cleared and focus goes to the company.
    kv::ComAviso([&] {
        Lancamento->Novo();
        EditQtParc->SetText(QString());
        DBEditEmp->SetFocus();
    });
}

void TFrameTituloReceber::Excluir()
{
    TDataSet *t = &Lancamento->Titulo->QCPR;
    // Delete does nothing with no current title or while it is being edited.
    if (!t->Active() || t->IsEmpty() || Lancamento->Editando())
        return;
    try {
        // A title with written-off documents is refused with the same report as any error from the
        // delete itself.
        if (Lancamento->TemDocumento(StatusBaixados()))
            throw Exception(QStringLiteral("Exclusão cancelada!") + kQuebraTitulo
                            + QStringLiteral("Esta conta possui parcelas que já foram baixadas; primeiro, deve-se "
                                             "estornar a baixa destas parcelas !"));
        if (Mensagem(QStringLiteral("Deseja realmente excluir esta conta?"), 1) != 6)
            return;
        Lancamento->Excluir();
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFrameTituloReceber::Imprime(const QString &arquivo, const QStringList &nomes, const QStringList &valores)
{
    // The report gets the title, its instalments and its split under the names it expects; with no
    // current title, only a message is shown.
    kv::ComAviso([&] {
        TDataSet *t = &Lancamento->Titulo->QCPR;
        if (!t->Active() || t->IsEmpty())
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        else
            ExecutaRave(arquivo, nomes, valores,
                        {{QStringLiteral("RvQRecCPR"), t},
                         {QStringLiteral("RvQRecCPRPG"), &Lancamento->Titulo->QCPRPg},
                         {QStringLiteral("RvQRecRateio"), &Lancamento->QueryRateio}});
    });
}
