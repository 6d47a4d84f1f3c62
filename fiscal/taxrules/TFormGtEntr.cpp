/*
 * Registers entry tax groups. The constructor declares the fields of QueryGtEntr (the base query),
 * builds the controls bound through DsGtEntr and wires the dataset events. FormCreate then
 * attaches the model, a TCompCtrl on each edit, and the CFOP and CST lookups. The two modality
 * combos and the message memo are not bound to fields. AfterScroll fills them from the row and
 * from a separate select, BeforePost copies the combo indexes into the row, and AfterPost writes
 * the message with its own update only when the text changed.
 */
#include "fiscal/taxrules/TFormGtEntr.h"

#include "core/CamposCodigo.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "fiscal/taxrules/EditorRegras.h"
#include "fiscal/taxrules/GravacaoComTexto.h"
#include "fiscal/taxrules/ModeloGtEntr.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

TFormGtEntr *FormGtEntr = nullptr;

namespace {

// Only CFOPs of nature 'E' are offered. This statement turns a typed code into its description,
// and the next one searches by description pattern.
const QString kCfopEntradaCodigo =
    QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and cfopnat='E' ");
const QString kCfopEntradaBusca = QStringLiteral(
    "select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes like :0 and cfopnat='E' order by cfopdes");
// The code statement returns the code itself, since the CST lookup has no description box to fill.
const QString kCstGrupoCodigo = QStringLiteral("select cstcod from cst where cstcod=:0");
// The typed text is matched against cstorigem, not against the description, although rows are
// ordered by csttributacao.
const QString kCstGrupoBusca = QStringLiteral("select cstcod as CST,csttributacao AS DESCRICAO,cstorigem AS ORIGEM from "
                                              "cst where cstorigem like :0 order by csttributacao;");

// The value columns: name, label, and whether a number.
struct ColunaGtEntr {
    // Column of gtentr, read as Latin-1.
    const char *nome;
    // Field label, read as UTF-8. It is also the name shown when a number is refused.
    const char *rotulo;
};
// Each entry becomes a float field that refuses invalid numbers. Alíquota, % Redução and Pauta
// appear for both the ICMS and the ST columns, so a label alone does not tell which group it
// belongs to.
const ColunaGtEntr kNumerosGtEntr[] = {
    {"gtentr_aliqicms", "Alíquota"},          {"gtentr_percrbcicms", "% Redução"},
    {"gtentr_pauta", "Pauta"},                {"gtentr_aliqicmsret", "Alíquota"},
    {"gtentr_aliqiva", "I.V.A."},             {"gtentr_percrbcicmsret", "% Redução"},
    {"gtentr_pautaret", "Pauta"},             {"gtentr_perc_desconto_isencao", "%Desc. Isenção Condicional"},
};

} // namespace

TFormGtEntr::TFormGtEntr(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormGtEntr"));
    SetCaption(QStringLiteral("Manutenção de Grupos de Tributações de Entrada"));
    resize(800, 660);
    PanelTitulo->SetCaption(QStringLiteral("Grupo de Tributação de Entrada"));
    tbAtualizar->SetVisible(false);

    QueryGtEntr.SetName(QStringLiteral("QueryGtEntr"));
    // The row is fetched by its code as parameter :0.
    QueryGtEntr.SQL.SetText(QStringLiteral("select * from gtentr where gtentrcod=:0"));
    kv::CampoCadastro(QueryGtEntr, QStringLiteral("gtentrcod"), ftInteger, 0, QStringLiteral("Código"), false);
    kv::CampoCadastro(QueryGtEntr, QStringLiteral("gtentr_des"), ftString, 254, QStringLiteral("Descrição"), false);
    kv::CampoCadastro(QueryGtEntr, QStringLiteral("gtentr_cst"), ftString, 4, QStringLiteral("Sit.Tributária(CST)"), true);
    TField *cfop = kv::CampoCadastro(QueryGtEntr, QStringLiteral("gtentr_cfopcod"), ftInteger, 0,
                                     QStringLiteral("C.F.O.P."), false);
    // The CFOP is an integer field, so it gets the same invalid-number refusal as the float
    // columns.
    kv::RecusaNumeroInvalido(cfop, cfop->DisplayLabel());
    for (const ColunaGtEntr &c : kNumerosGtEntr) {
        TField *f = kv::CampoCadastro(QueryGtEntr, QLatin1String(c.nome), ftFloat, 0, QString::fromUtf8(c.rotulo), false);
        kv::RecusaNumeroInvalido(f, f->DisplayLabel());
    }

    // Puts the label at (x, y) and the edit 16 px below it. The edit is bound to DsGtEntr and
    // added to m_edits, which EditDe searches and FormCreate wraps. The checkbox, combos and memo
    // are built elsewhere and never enter m_edits.
    auto campo = [this](QWidget *pai, const char *nome, const char *coluna, const char *rotulo, int x, int y,
                        int largura) {
        kv::RotuloEm(pai, rotulo, x, y);
        TDBEdit *e = kv::EditDoCampo(pai, &DsGtEntr, nome, coluna, x, y + 16, largura);
        m_edits << e;
        return e;
    };
    DBEditDes = campo(GroupBoxCadastro, "DBEditDes", "gtentr_des", "Descrição", 120, 10, 440);
    campo(GroupBoxCadastro, "DBEditLegenda", "gtentr_legenda", "Legenda", 580, 10, 110)->SetMaxLength(10);

    GroupBoxICMS = new TGroupBox(GroupBoxCadastro);
    GroupBoxICMS->SetName(QStringLiteral("GroupBoxICMS"));
    GroupBoxICMS->SetCaption(QStringLiteral("I.C.M.S. Contribuinte"));
    GroupBoxICMS->SetBounds(120, 58, 630, 168);
    campo(GroupBoxICMS, "DBEditAliqICMS", "gtentr_aliqicms", "Alíquota", 12, 20, 100);
    campo(GroupBoxICMS, "DBEditPercRBC", "gtentr_percrbcicms", "% Redução", 132, 20, 100)
        ->SetHint(QStringLiteral("Coloque o percentual que a base de cálculo corresponderá do total"));
    campo(GroupBoxICMS, "DBEditPauta", "gtentr_pauta", "Pauta", 252, 20, 100);
    DBCheckBoxIsento = kv::MarcaDoCampo(GroupBoxICMS, &DsGtEntr, "DBCheckBoxIsento", "gtentr_isento", "Isento", 380, 38);
    // Edit at y 66 plus 16, so the lookup button and description box below are placed at y 82 to
    // share its row.
    DBEditCFOP = campo(GroupBoxICMS, "DBEditCFOP", "gtentr_cfopcod", "C.F.O.P.", 12, 66, 72);
    bbCFOP = new TBitBtn(GroupBoxICMS, QStringLiteral("..."));
    bbCFOP->SetName(QStringLiteral("bbCFOP"));
    bbCFOP->SetBounds(86, 82, 24, 22);
    EditCFOPDes = new TEdit(GroupBoxICMS);
    EditCFOPDes->SetName(QStringLiteral("EditCFOPDes"));
    // Filled only by the lookup and by AfterScroll, never typed into.
    EditCFOPDes->SetReadOnly(true);
    EditCFOPDes->SetColor(clInfoBk);
    EditCFOPDes->SetBounds(112, 82, 300, 22);
    DBEditCST = campo(GroupBoxICMS, "DBEditCST", "gtentr_cst", "Sit.Tributária(CST)", 432, 66, 72);
    // Matches the size 4 declared for gtentr_cst.
    DBEditCST->SetMaxLength(4);
    bbCST = new TBitBtn(GroupBoxICMS, QStringLiteral("..."));
    bbCST->SetName(QStringLiteral("bbCST"));
    bbCST->SetBounds(506, 82, 24, 22);
    kv::RotuloEm(GroupBoxICMS, "Modalidade B.Calc.ICMS", 12, 112);
    // The item index is the stored value of gtentr_modbcicms. For example, picking "2 - Preço
    // Tabelado" writes 2, so the items must stay in code order.
    ComboModBC = kv::ComboLista(GroupBoxICMS, "ComboModBC",
                                {QStringLiteral("0 - Margem Valor Agregado (%)"), QStringLiteral("1 - Pauta (Valor)"),
                                 QStringLiteral("2 - Preço Tabelado Máx. (Valor)"),
                                 QStringLiteral("3 - Valor da Operação (Valor)")},
                                12, 128, 280);

    GroupBoxST = new TGroupBox(GroupBoxCadastro);
    GroupBoxST->SetName(QStringLiteral("GroupBoxST"));
    GroupBoxST->SetCaption(QStringLiteral("Substituição Tributária"));
    GroupBoxST->SetBounds(120, 234, 630, 122);
    campo(GroupBoxST, "DBEditAliqST", "gtentr_aliqicmsret", "Alíquota", 12, 20, 100);
    campo(GroupBoxST, "DBEditIVA", "gtentr_aliqiva", "I.V.A.", 132, 20, 100);
    campo(GroupBoxST, "DBEditPercRBCST", "gtentr_percrbcicmsret", "% Redução", 252, 20, 100);
    campo(GroupBoxST, "DBEditPautaST", "gtentr_pautaret", "Pauta", 372, 20, 100);
    kv::RotuloEm(GroupBoxST, "Modalidade B.Calc.ICMS", 12, 66);
    // Same rule as ComboModBC for gtentr_modbcicmsret: the six items map to indexes 0 to 5.
    ComboModBCST = kv::ComboLista(GroupBoxST, "ComboModBCST",
                                  {QStringLiteral("0 - Preço tabelado ou máximo sugerido;"),
                                   QStringLiteral("1 - Lista Negativa (valor);"),
                                   QStringLiteral("2 - Lista Positiva (valor);"),
                                   QStringLiteral("3 - Lista Neutra (valor);"),
                                   QStringLiteral("4 - Margem Valor Agregado (%);"), QStringLiteral("5 - Pauta (valor);")},
                                  12, 82, 280);

    campo(GroupBoxCadastro, "DBEditDescIsencao", "gtentr_perc_desconto_isencao", "%Desc. Isenção Condicional", 120, 364,
          120);
    kv::RotuloEm(GroupBoxCadastro, "Mensagem", 120, 408);
    MemoMens = new TMemo(GroupBoxCadastro);
    MemoMens->SetName(QStringLiteral("MemoMens"));
    MemoMens->SetBounds(120, 426, 630, 90);
    // Stays read-only until DsGtEntrStateChange sees edit or insert. The memo is not data-aware,
    // so the dataset state does not lock it.
    MemoMens->SetReadOnly(true);

    OnCreate = [this](TObject *s) { FormCreate(s); };
    // The register keeps its groups: deleting one is not offered.
    tbExcluir->OnClick = [](TObject *) {};
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [this](TObject *s) { tbAjudaClick(s); };
    DsGtEntr.OnStateChange = [this](TDataSource *s) { DsGtEntrStateChange(s); };
    QueryGtEntr.OnNewRecord = [this](TDataSet *d) { QueryGtEntrNewRecord(d); };
    QueryGtEntr.BeforePost = [this](TDataSet *d) { QueryGtEntrBeforePost(d); };
    QueryGtEntr.AfterPost = [this](TDataSet *d) { QueryGtEntrAfterPost(d); };
    // A cancel must also restore the unbound combos, description and memo, hence the chained
    // AfterScroll.
    QueryGtEntr.AfterCancel = [this](TDataSet *d) { QueryGtEntrAfterCancel(d); };
    QueryGtEntr.AfterScroll = [this](TDataSet *d) { QueryGtEntrAfterScroll(d); };
}

TFormGtEntr::~TFormGtEntr() = default;

TDBEdit *TFormGtEntr::EditDe(const QString &coluna) const
{
    // Linear search, case-insensitive on the field name. Returns the first match, or null.
    for (TDBEdit *e : m_edits)
        if (e->DataField().compare(coluna, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

void TFormGtEntr::FormCreate(TObject *Sender)
{
    // Base setup runs first. The model is created on DsGtEntr and must exist before
    // tbListagemClick reads its SqlListagem.
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloGtEntr>(&DsGtEntr);
    for (TDBEdit *e : m_edits)
        new TCompCtrl(e);
    // The CFOP lookup fills EditCFOPDes. The CST lookup gets an empty list because it has no
    // description box.
    new TCriadorLookup(DBEditCFOP, {EditCFOPDes}, bbCFOP, ProvedorSQL(kCfopEntradaCodigo, kCfopEntradaBusca));
    new TCriadorLookup(DBEditCST, {}, bbCST, ProvedorSQL(kCstGrupoCodigo, kCstGrupoBusca));
}

void TFormGtEntr::tbListagemClick(TObject *)
{
    Listagem(&DsGtEntr, QStringLiteral("Grupos de Tributações"), Modelo->SqlListagem);
}

void TFormGtEntr::tbAjudaClick(TObject *)
{
    Application().HelpContext(49);
}

void TFormGtEntr::DsGtEntrStateChange(TDataSource *Sender)
{
    DsCadastroStateChange(Sender);
    // Only edit and insert count. Browse, and any other state, disables the lookup buttons and
    // combos and locks the memo.
    const bool editando = DsGtEntr.State() == dsEdit || DsGtEntr.State() == dsInsert;
    for (QWidget *w : std::initializer_list<QWidget *>{bbCFOP, bbCST, ComboModBC, ComboModBCST})
        w->setEnabled(editando);
    MemoMens->SetReadOnly(!editando);
}

void TFormGtEntr::QueryGtEntrNewRecord(TDataSet *DataSet)
{
    QueryCadastroNewRecord(DataSet);
    // A new row starts at modality 0 in both combos, which BeforePost then writes unless the user
    // picks another.
    ComboModBC->SetItemIndex(0);
    ComboModBCST->SetItemIndex(0);
    EditCFOPDes->Clear();
    MemoMens->Clear();
    // Clearing the baseline means any text typed on the new row differs from it. For example, ""
    // against "Obs" makes AfterPost run the update.
    m_mensagem.clear();
}

void TFormGtEntr::QueryGtEntrBeforePost(TDataSet *DataSet)
{
    // The combos are unbound, so their indexes are copied into the row before the base handling.
    // They then post with the other fields.
    DataSet->FieldByName(QStringLiteral("gtentr_modbcicms"))->SetAsInteger(ComboModBC->ItemIndex());
    DataSet->FieldByName(QStringLiteral("gtentr_modbcicmsret"))->SetAsInteger(ComboModBCST->ItemIndex());
    QueryCadastroBeforePost(DataSet);
}

void TFormGtEntr::QueryGtEntrAfterPost(TDataSet *DataSet)
{
    // Read after the post, so the code is the one the posted row holds.
    const QString mensagem = MemoMens->Text();
    const QVariant codigo = DataSet->FieldByName(QStringLiteral("gtentrcod"))->Value();
    std::function<void()> escreveMensagem;
    // When the memo equals the last loaded or written text, escreveMensagem stays empty and no
    // update is sent for the message.
    if (mensagem != m_mensagem)
        escreveMensagem = [&] {
            ExecutaSQL(QStringLiteral("update gtentr set gtentr_mens = :0 where gtentrcod = :1"),
                       QVariantList{mensagem, codigo});
        };
    kv::GravaComTexto(QueryGtEntr, escreveMensagem);
    // Becomes the new baseline, so posting again without touching the memo skips the update.
    m_mensagem = mensagem;
    MostraCodigo(this, DataSet);
}

void TFormGtEntr::QueryGtEntrAfterCancel(TDataSet *DataSet)
{
    QueryCadastroAfterCancel(DataSet);
    // Reloads the unbound controls from the row as it stands after cancel, discarding typed
    // message and combo picks.
    QueryGtEntrAfterScroll(DataSet);
}

void TFormGtEntr::QueryGtEntrAfterScroll(TDataSet *DataSet)
{
    QueryCadastroAfterScroll(DataSet);
    const QVariant codigo = DataSet->FieldByName(QStringLiteral("gtentrcod"))->Value();
    // The description comes from the code stored in gtentr, found through a subselect, not from
    // the edit's current text.
    PreencheControles(QStringLiteral("Select Cast((select cfopdes from cfop where cfopcod=gtentr_cfopcod) as "
                                     "varchar(254)) from gtentr where gtentrcod= :0"),
                      codigo, {EditCFOPDes});
    // A null code (no row) skips the query and leaves the memo empty.
    m_mensagem = codigo.isNull()
                     ? QString()
                     : RetornaValor(QStringLiteral("select gtentr_mens from gtentr where gtentrcod = :0"), codigo).toString();
    MemoMens->SetText(m_mensagem);
    // Assumes the stored value is a valid index of the combo. The same value comes back here after
    // BeforePost wrote it.
    ComboModBC->SetItemIndex(DataSet->FieldByName(QStringLiteral("gtentr_modbcicms"))->AsInteger());
    ComboModBCST->SetItemIndex(DataSet->FieldByName(QStringLiteral("gtentr_modbcicmsret"))->AsInteger());
}
