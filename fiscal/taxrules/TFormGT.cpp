/*
 * Maintains the gt table of tax groups. Value columns from kValores go on the tabs as data-aware
 * edits. The three base-calculation modality combos are copied into the row in BeforePost and back
 * from it by mostraModalidades. Eleven code fields each have a lookup button, and most have a
 * description box, filled on every scroll by the single kDescricoes statement. The observation
 * memo is read and written by statements of its own, compared against m_mensagem. m_edits gathers
 * every data-aware edit for TCompCtrl and EditDe, and CamposCodigo gathers the code fields for
 * their lookups and the enabling of their buttons.
 */
#include "fiscal/taxrules/TFormGT.h"

#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasGravacao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "fiscal/taxrules/ModeloGT.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormGT *FormGT = nullptr;

namespace {

// The observation column is 254 characters wide.
constexpr int kTamanhoMensagem = 254;

// Only CFOPs with cfopnat 'S' are offered or accepted.
const QString kCfopCodigo = QStringLiteral("select Cast(cfopdes as varchar(200)) from cfop where cfopcod=:0 and cfopnat='S'");
const QString kCfopBusca = QStringLiteral(
    "select cfopcod,Cast(cfopdes as varchar(200)) from cfop where cfopdes like :0 and cfopnat='S' order by cfopdes");
// The CST fields have no description box, so only the lookup uses this column.
const QString kCstCodigo = QStringLiteral("select cast(csttributacao as varchar(254)) as Descricao from cst where cstcod=:0");
const QString kCstBusca = QStringLiteral(
    "select cstcod as CST,cast(csttributacao as varchar(254)) AS Descricao from cst where csttributacao like :0 order by cstcod,csttributacao;");
const QString kCsosnCodigo = QStringLiteral("select cast(csosndes as varchar(254)) as Descricao from csosn where csosncod=:0");
const QString kCsosnBusca = QStringLiteral(
    "select csosncod as csosn,cast(csosndes as varchar(254)) AS Descricao from csosn where csosndes like :0 order by csosncod,csosndes;");
// Benefits are found by id; the search also lists each benefit's ben_cbenef code.
const QString kBenCodigo = QStringLiteral("select Cast(ben_des as varchar(200)) from beneficios where ben_id=:0 ");
const QString kBenBusca = QStringLiteral(
    "select ben_id,ben_cbenef as Código ,Cast(ben_des as varchar(200)) as Descrição from beneficios where ben_des like :0 order by ben_des");
const QString kClassCodigo = QStringLiteral(
    "select cast(classtribdes as varchar(254)) as Descricao from classtrib where classtribcod=:0");
const QString kClassBusca = QStringLiteral(
    "select classtribcod as Classificacao, classtribcstcod as CST, cast(classtribdes as varchar(254)) AS Descricao "
    "from classtrib where classtribdes like :0 order by classtribcstcod,classtribcod;");

// The eight description boxes, in the order of the statement that fills them.
const QStringList kColunasDescritas = {
    QStringLiteral("gtcfopcod"),  QStringLiteral("gtncontribcfopcod"),  QStringLiteral("gtecfcfopcod"),
    QStringLiteral("gtcsosncod"), QStringLiteral("gtncontribcsosncod"), QStringLiteral("gt_ben_id"),
    QStringLiteral("gt_ben_id_nao_contr"), QStringLiteral("gtclasstribcod")};
// One statement per scroll fetches all eight descriptions, each by a subselect; a code with no
// matching row yields null for its box.
const QString kDescricoes = QStringLiteral(
    "Select Cast((select cfopdes from cfop where cfopcod=gtcfopcod) as varchar(254)), "
    "Cast((select cfopdes from cfop where cfopcod=gtncontribcfopcod) as varchar(254)), "
    "Cast((select cfopdes from cfop where cfopcod=gtecfcfopcod) as varchar(254)), "
    "Cast((select csosndes from csosn where csosncod=gtcsosncod) as varchar(254)), "
    "Cast((select csosndes from csosn where csosncod=gtncontribcsosncod) as varchar(254)), "
    "Cast((select ben_des from beneficios where ben_id=gt_ben_id) as varchar(254)), "
    "Cast((select ben_des from beneficios where ben_id=gt_ben_id_nao_contr) as varchar(254)), "
    "Cast((select classtribdes from classtrib where classtribcod=gtclasstribcod) as varchar(254)) "
    "from gt where gtcod = :0");

// Where a value column goes; aba indexes the tab array built in the constructor, in which 2 is the
// observation tab that holds only the memo.
struct Coluna {
    const char *nome;
    const char *rotulo;
    int aba;  // 0 ICMS, 1 ISSQN, 3 IBS / CBS
};

// The value columns, in the order they are laid out on their tab.
const Coluna kValores[] = {
    {"gtaliqicms", "Alíquota", 0},
    {"gtpercredbc", "% Redução", 0},
    {"gtaliqefet", "Alíq.Efet (CMV)", 0},
    {"gtisento", "Isento", 0},
    {"gtperccredicmsbenef", "%Benef.Créd.ICMS", 0},
    {"gtfcpaliqicms", "Aliq. FCP", 0},
    {"gtbenefredaliqentrada", "%Redução.Créd.ICMS", 0},
    {"gtbenefredaliqsaida", "%Redução.Déb.ICMS", 0},
    {"gtstaliqicms", "Alíquota ST", 0},
    {"gtstiva", "IVA", 0},
    {"gtstpercredbc", "% Redução ST", 0},
    {"gtfcpaliqicmsst", "Aliq. FCP ST", 0},
    {"gtperccredicmssn", "% Cred ICMS SN", 0},
    {"gtncontribaliqicms", "Alíquota N.Contr.", 0},
    {"gtncontribpercredbc", "% Redução N.Contr.", 0},
    {"gtncontribaliqefet", "Alíq.Efet N.Contr.", 0},
    {"gtncontribperccredicmssn", "% Cred ICMS SN N.Contr.", 0},
    {"gtecfaliqicms", "Alíquota ECF", 0},
    {"gtecfletraaliqpdv", "Letra Alíq PDV", 0},
    {"gtaliqissqn", "Alíquota ISSQN", 1},
    {"gtibsaliquf", "IBS UF Alíquota", 3},
    {"gtibspercreduf", "IBS UF % Redução", 3},
    {"gtibsaliqmun", "IBS Mun. Alíquota", 3},
    {"gtibspercredmun", "IBS Mun. % Redução", 3},
    {"gtcbsaliq", "CBS Alíquota", 3},
    {"gtcbspercred", "CBS % Redução", 3},
};

// A label over a control, laid out in a grid of five columns: the ICMS
// page holds all its fields within its height that way.
constexpr int kColunas = 5, kPasso = 150;
// Turns a cell index into a position. Trace: index 7 is column 2 of row 1, so x = 12 + 2*150 = 312
// and y = 8 + 44 = 52; the label sits at 312,52 and the control at 312,68.
void posiciona(QWidget *pai, const QString &rotulo, TWinControl *controle, int indice, int largura = 130)
{
    const int x = 12 + (indice % kColunas) * kPasso;
    const int y = 8 + (indice / kColunas) * 44;
    auto *label = new TLabel(pai, rotulo);
    label->SetBounds(x, y, kPasso - 6, 16);
    controle->SetBounds(x, y + 16, largura, 22);
}

} // namespace

TFormGT::TFormGT(QWidget *parent) : TFormBaseCadastro(parent)
{
    SetName(QStringLiteral("FormGT"));
    SetCaption(QStringLiteral("Manutenção de Grupos de Tributações"));
    resize(800, 600);
    PanelTitulo->SetCaption(QStringLiteral("GRUPO DE TRIBUTAÇÃO [v26.07.22.01]"));
    // The copy button is shown and captioned "Duplicar"; its click makes a new group from the
    // current one.
    tbCopiar->SetVisible(true);
    // A group has no listing and no refresh.
    tbListagem->SetVisible(false);
    tbAtualizar->SetVisible(false);
    tbCopiar->SetCaption(QStringLiteral("Duplicar"));

    auto *des = new TDBEdit(GroupBoxCadastro);
    des->SetName(QStringLiteral("DBEditDes"));
    des->SetCharCase(ecUpperCase);
    des->SetDataSource(&DsCadastro);
    des->SetDataField(QStringLiteral("gtdes"));
    // Cell 1 of the register box: x 162, y 8, 400 wide.
    posiciona(GroupBoxCadastro, QStringLiteral("Descrição"), des, 1, 400);
    // Listed so that TCompCtrl and EditDe cover it like the value fields.
    m_edits << des;

    auto *abas = new TPageControl(GroupBoxCadastro);
    abas->SetBounds(8, 60, 780, 440);
    TabICMS = new TTabSheet(abas, QStringLiteral("ICMS"));
    TabISSQN = new TTabSheet(abas, QStringLiteral("ISSQN"));
    TabObs = new TTabSheet(abas, QStringLiteral("Observação"));
    TabIBS = new TTabSheet(abas, QStringLiteral("IBS / CSB"));
    // The tabs are indexed in creation order, 0 ICMS, 1 ISSQN, 2 observation and 3 IBS, matching
    // Coluna::aba.
    TTabSheet *paginas[] = {TabICMS, TabISSQN, TabObs, TabIBS};
    // The next free grid cell on each tab.
    int posicao[] = {0, 0, 0, 0};

    // The nineteen ICMS values take cells 0 to 18, ISSQN its cell 0, and the six IBS and CBS
    // values cells 0 to 5 of their tab.
    for (const Coluna &c : kValores) {
        auto *e = new TDBEdit(paginas[c.aba]);
        e->SetName(QStringLiteral("DBEdit_") + QLatin1String(c.nome));
        e->SetDataSource(&DsCadastro);
        e->SetDataField(QLatin1String(c.nome));
        posiciona(paginas[c.aba], QString::fromUtf8(c.rotulo), e, posicao[c.aba]++);
        m_edits << e;
    }

    // The combos continue the ICMS grid at cells 19 to 21, each 144 wide.
    auto combo = [&](const char *nome, const char *rotulo, const QStringList &itens) {
        auto *cb = new TComboBox(TabICMS);
        cb->setObjectName(QLatin1String(nome));
        cb->SetItems(itens);
        posiciona(TabICMS, QString::fromUtf8(rotulo), cb, posicao[0]++, kPasso - 6);
        return cb;
    };
    // Each item's index equals the number its text starts with, which is what BeforePost stores.
    const QStringList modalidades = {QStringLiteral("0 - Margem Valor Agregado (%)"), QStringLiteral("1 - Pauta (Valor)"),
                                     QStringLiteral("2 - Preço Tabelado Máx. (Valor)"),
                                     QStringLiteral("3 - Valor da Operação (Valor)")};
    ComboModBC = combo("ComboModBC", "Modalidade BC", modalidades);
    ComboModBCnContr = combo("ComboModBCnContr", "Modalidade BC N.Contr.", modalidades);
    ComboModBCST = combo("ComboModBCST", "Modalidade BC ST",
                         {QStringLiteral("0 - Preço tabelado ou máximo sugerido;"), QStringLiteral("1 - Lista Negativa (valor);"),
                          QStringLiteral("2 - Lista Positiva (valor);"), QStringLiteral("3 - Lista Neutra (valor);"),
                          QStringLiteral("4 - Margem Valor Agregado (%);"), QStringLiteral("5 - Pauta (valor);")});

    // The eleven code fields; positions continue the ICMS tab's grid.
    auto codigo = [&](TTabSheet *aba, int &pos, const char *coluna, const char *botao, const char *descricao,
                      const char *rotulo, const QString &sqlCodigo, const QString &sqlBusca) {
        // A code with its description beside it takes two cells of a row.
        if (descricao && pos % kColunas == kColunas - 1)
            ++pos;
        // Trace: CFOP starts at cell 22, in column 2, and takes 22 and 23. CST takes 24. CSOSN
        // takes 25 and 26, Benefit 27 and 28. CFOP N.Contr. would start at 29, the last column of
        // its row, so it moves to 30.
        CampoCodigo c;
        c.Edit = new TDBEdit(aba);
        c.Edit->SetName(QStringLiteral("DBEdit_") + QLatin1String(coluna));
        c.Edit->SetDataSource(&DsCadastro);
        c.Edit->SetDataField(QLatin1String(coluna));
        posiciona(aba, QString::fromUtf8(rotulo), c.Edit, pos, 70);
        const QRect r = c.Edit->geometry();
        c.Botao = new TButton(aba, QStringLiteral("..."));
        c.Botao->SetName(QLatin1String(botao));
        // The lookup button sits 2 pixels to the right of the edit.
        c.Botao->SetBounds(r.right() + 2, r.top(), 22, 22);
        if (descricao) {
            c.Descricao = new TEdit(aba);
            c.Descricao->SetName(QLatin1String(descricao));
            c.Descricao->SetReadOnly(true);
            // The box fills the rest of the two cells: 2*150 - 70 - 32 = 198 pixels.
            c.Descricao->SetBounds(r.right() + 26, r.top(), 2 * kPasso - r.width() - 32, 22);
            ++pos;
        }
        ++pos;
        // Kept so FormCreate can hand them to this field's lookup.
        c.SqlCodigo = sqlCodigo;
        c.SqlBusca = sqlBusca;
        CamposCodigo << c;
        m_edits << c.Edit;
    };
    // The ICMS fields share this counter, so each field continues where the one before stopped.
    int &p = posicao[0];
    codigo(TabICMS, p, "gtcfopcod", "bbCFOP", "EditCFOPDes", "CFOP", kCfopCodigo, kCfopBusca);
    codigo(TabICMS, p, "gtcstcod", "bbCSTContrib", nullptr, "CST", kCstCodigo, kCstBusca);
    codigo(TabICMS, p, "gtcsosncod", "bbCSOSN", "EditCSOSNDes", "CSOSN", kCsosnCodigo, kCsosnBusca);
    codigo(TabICMS, p, "gt_ben_id", "bbBenef", "EditBenefDes", "Beneficio", kBenCodigo, kBenBusca);
    codigo(TabICMS, p, "gtncontribcfopcod", "bbCFOPNcontri", "EditCFOPNcontriDes", "CFOP N.Contr.", kCfopCodigo, kCfopBusca);
    codigo(TabICMS, p, "gtncontribcstcod", "bbCSTNContrib", nullptr, "CST N.Contr.", kCstCodigo, kCstBusca);
    codigo(TabICMS, p, "gtncontribcsosncod", "bbCSOSNNContr", "EditCSOSNNContrDes", "CSOSN N.Contr.", kCsosnCodigo,
           kCsosnBusca);
    codigo(TabICMS, p, "gt_ben_id_nao_contr", "bbBenefNaoContr", "EditBenefDesNaoContr", "Beneficio N.Contr.", kBenCodigo,
           kBenBusca);
    codigo(TabICMS, p, "gtecfcfopcod", "bbCFOPEcf", "EditCFOPEcfDes", "CFOP ECF", kCfopCodigo, kCfopBusca);
    codigo(TabICMS, p, "gtecfcstcod", "bbCstEcf", nullptr, "CST ECF", kCstCodigo, kCstBusca);
    // On the IBS tab the field starts at cell 6, after the six values, and takes cells 6 and 7.
    codigo(TabIBS, posicao[3], "gtclasstribcod", "bbClassif", "EditClassifDes", "Classificação Tributária", kClassCodigo,
           kClassBusca);

    MemoMens = new TMemo(TabObs);
    MemoMens->SetName(QStringLiteral("MemoMens"));
    MemoMens->SetBounds(8, 8, 740, 380);
    // Writable only while the row is being edited or inserted; see DsGTStateChange.
    MemoMens->SetReadOnly(true);

    // The row is fetched by its code; the delete uses the code it had when loaded.
    QueryCadastro.SQL.SetText(QStringLiteral("select * from gt where gtcod=:0"));
    USCadastro.DeleteSQL.SetText(QStringLiteral("delete from gt where gtcod = :OLD_gtcod"));

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbCopiar->OnClick = [this](TObject *s) { tbCopiarClick(s); };
    DsCadastro.OnStateChange = [this](TDataSource *s) { DsGTStateChange(s); };
    QueryCadastro.OnNewRecord = [this](TDataSet *d) { QueryGTNewRecord(d); };
    QueryCadastro.BeforePost = [this](TDataSet *d) { QueryGTBeforePost(d); };
    QueryCadastro.AfterPost = [this](TDataSet *d) { QueryGTAfterPost(d); };
    QueryCadastro.AfterScroll = [this](TDataSet *d) { QueryGTAfterScroll(d); };
}

TFormGT::~TFormGT() = default;

TDBEdit *TFormGT::EditDe(const QString &coluna) const
{
    // The first edit whose data field matches the column, ignoring case; null when none does.
    for (TDBEdit *e : m_edits)
        if (e->DataField().compare(coluna, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

TEdit *TFormGT::DescricaoDe(const QString &coluna) const
{
    // Unlike EditDe, this match is case-sensitive. It yields null for a CST field, which has no
    // box, and for a column that is not a code field.
    for (const CampoCodigo &c : CamposCodigo)
        if (c.Edit->DataField() == coluna)
            return c.Descricao;
    return nullptr;
}

void TFormGT::FormCreate(TObject *Sender)
{
    TFormBaseCadastro::FormCreate(Sender);
    Modelo = kv::CriaModelo<ModeloGT>(&DsCadastro);
    // The edits exist since the constructor, but TCompCtrl is attached only after the base
    // FormCreate.
    for (TDBEdit *e : m_edits)
        new TCompCtrl(e);
    for (const CampoCodigo &c : CamposCodigo) {
        QList<QWidget *> alvos;
        // A field without a description box gets an empty target list.
        if (c.Descricao)
            alvos << c.Descricao;
        // The statements are captured by value, so the callback does not refer into CamposCodigo.
        const QString porCodigo = c.SqlCodigo;
        const QString busca = c.SqlBusca;
        new TCriadorLookup(c.Edit, alvos, c.Botao, [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
            if (tipo == 1)
                sql = porCodigo;
            else if (tipo == 2)
                sql = busca;
        });
    }
}

void TFormGT::tbGravarClick(TObject *Sender)
{
    // Refused here with a clear message rather than by the database.
    if (MemoMens->Text().size() > kTamanhoMensagem) {
        // Trace: a 300-character observation shows "300" and "254" in the message, and nothing is
        // saved.
        Mensagem(QStringLiteral("A observação do grupo de tributação tem %1 caracteres; o máximo é %2.")
                     .arg(MemoMens->Text().size())
                     .arg(kTamanhoMensagem),
                 4);
        return;
    }
    TFormBaseCadastro::tbGravarClick(Sender);
}

void TFormGT::tbExcluirClick(TObject *Sender)
{
    // The rules by NCM are asked about before the question; every other row
    // that names the group (rules by product or benefit, a product's own
    // groups, an operation's) is refused by the database's references.
    if (ExisteRegistro(QStringLiteral("select tribgtcod from trib where tribgtcod=:0 limit 1"),
                       QueryCadastro.FieldByName(QStringLiteral("gtcod"))->Value())) {
        // The row is left as it was and the base delete does not run.
        Mensagem(QStringLiteral("Exclusão Rejeitada. Grupo de Tributação está sendo utilizado em Produto!"), 8);
        return;
    }
    TFormBaseCadastro::tbExcluirClick(Sender);
}

void TFormGT::tbCopiarClick(TObject *)
{
    QList<QLineEdit *> descricoes;
    for (const CampoCodigo &c : CamposCodigo)
        if (c.Descricao)
            descricoes << c.Descricao;
    // The memo text is read before DuplicaRegistro runs and put back after it, so the copy shows
    // the source group's observation.
    const QString mensagem = MemoMens->Text();
    DuplicaRegistro(&DsCadastro, descricoes,
                    QStringLiteral("select * from gt where gtcod=") + QueryCadastro.FieldByName(QStringLiteral("gtcod"))->AsString());
    // The copy draws its own code when it is saved.
    QueryCadastro.FieldByName(QStringLiteral("gtcod"))->SetAsInteger(0);
    MostraCodigo(this, &QueryCadastro);
    // The combos are reloaded from the copied row.
    mostraModalidades(&QueryCadastro);
    // The copied row already carries the observation.
    MemoMens->SetText(mensagem);
    // Equal to the memo, so AfterPost writes the observation only if the user changes it.
    m_mensagem = mensagem;
}

void TFormGT::DsGTStateChange(TDataSource *Sender)
{
    TFormBaseCadastro::DsCadastroStateChange(Sender);
    const TDataSetState estado = DsCadastro.State();
    // The lookup buttons, the three combos and the memo follow the state: usable only in dsEdit or
    // dsInsert.
    const bool editando = estado == dsEdit || estado == dsInsert;
    for (const CampoCodigo &c : CamposCodigo)
        c.Botao->SetEnabled(editando);
    for (TComboBox *cb : {ComboModBC, ComboModBCST, ComboModBCnContr})
        cb->SetEnabled(editando);
    MemoMens->SetReadOnly(!editando);
}

void TFormGT::QueryGTNewRecord(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroNewRecord(DataSet);
    // The combos take the new row's modality columns, and the description boxes and memo are
    // emptied.
    mostraModalidades(DataSet);
    for (const CampoCodigo &c : CamposCodigo)
        if (c.Descricao)
            c.Descricao->Clear();
    MemoMens->Clear();
    // Emptied so that any text typed for the new row is written after the post.
    m_mensagem.clear();
}

void TFormGT::QueryGTBeforePost(TDataSet *DataSet)
{
    // The combos are not data-aware; their indices go into the row before the base BeforePost
    // runs.
    DataSet->FieldByName(QStringLiteral("gtmodalidbcicms"))->SetAsInteger(ComboModBC->ItemIndex());
    DataSet->FieldByName(QStringLiteral("gtncontribmodalidbcicms"))->SetAsInteger(ComboModBCnContr->ItemIndex());
    DataSet->FieldByName(QStringLiteral("gtstmodalidbcicms"))->SetAsInteger(ComboModBCST->ItemIndex());
    TFormBaseCadastro::QueryCadastroBeforePost(DataSet);
}

void TFormGT::QueryGTAfterPost(TDataSet *DataSet)
{
    // The pending changes are written first, so the observation update finds the row by the code
    // it was saved with.
    GravaPendentes(&DsCadastro, false);
    // The observation has a statement of its own, run only when it changed;
    // the twin column follows on the server.
    const QString texto = MemoMens->Text();
    if (texto != m_mensagem) {
        ExecutaSQL(QStringLiteral("update gt set gtmensagem = :0 where gtcod = :1"),
                   QVariantList{texto, DataSet->FieldByName(QStringLiteral("gtcod"))->Value()});
        // This is updated only after the write, so an unchanged memo costs no statement on the
        // next save.
        m_mensagem = texto;
    }
    MostraCodigo(this, DataSet);
}

void TFormGT::QueryGTAfterScroll(TDataSet *DataSet)
{
    TFormBaseCadastro::QueryCadastroAfterScroll(DataSet);
    const QVariant codigo = DataSet->FieldByName(QStringLiteral("gtcod"))->Value();
    QList<QWidget *> caixas;
    // The boxes in the order of kColunasDescritas, which matches the columns of kDescricoes.
    for (const QString &coluna : kColunasDescritas)
        caixas << DescricaoDe(coluna);
    PreencheControles(kDescricoes, codigo, caixas);
    // A null code, such as an empty set, empties the memo without running a query.
    m_mensagem = codigo.isNull() ? QString()
                                 : RetornaValor(QStringLiteral("select gtmensagem from gt where gtcod = :0"), codigo).toString();
    MemoMens->SetText(m_mensagem);
    mostraModalidades(DataSet);
}

void TFormGT::mostraModalidades(TDataSet *DataSet)
{
    // Each combo shows the item whose index is stored in its column.
    ComboModBC->SetItemIndex(DataSet->FieldByName(QStringLiteral("gtmodalidbcicms"))->AsInteger());
    ComboModBCnContr->SetItemIndex(DataSet->FieldByName(QStringLiteral("gtncontribmodalidbcicms"))->AsInteger());
    ComboModBCST->SetItemIndex(DataSet->FieldByName(QStringLiteral("gtstmodalidbcicms"))->AsInteger());
}
