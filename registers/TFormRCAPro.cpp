/*
 * Restricts the products that representatives may sell. The user picks one or more representatives
 * and product filters, then loads the company's products into a grid kept in cached updates. Each
 * product's mark column shows whether any chosen representative already has an rcapro row for it.
 * DefineModo switches between browsing and marking. tbSelecionarClick opens the query that
 * SqlProdutos builds from the edits and from Representantes. tbAlterarClick allows marking, and
 * tbGravarClick turns the rows whose modificado flag is set into deletes and inserts on rcapro,
 * inside one transaction. The grid's dataset is never posted to the server.
 */
#include "registers/TFormRCAPro.h"

#include "core/ComponentesDiversos.h"
#include "core/EstadoBotoes.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TGridCustomizado.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TCriadorLookUpDepartamentalizacao.h"

TFormRCAPro *FormRCAPro = nullptr;

namespace tformrcapro {

// Representantes compares the trimmed code text with this value exactly, accent included. Only
// then does it read the codes from the description edit.
const QString kVarios = QStringLiteral("VÁRIOS");

} // namespace tformrcapro

TFormRCAPro::TFormRCAPro(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormRCAPro"));
    SetCaption(QStringLiteral("Restrição de Produtos"));
    SetKeyPreview(true);
    resize(900, 600);

    ToolBar1 = kv::BarraPadrao(this, {}, 80, 36);
    tbAlterar = new TToolButton(ToolBar1, QStringLiteral("tbAlterar"), QStringLiteral("&Alterar"));
    tbGravar = new TToolButton(ToolBar1, QStringLiteral("tbGravar"), QStringLiteral("&Gravar"));
    tbSelecionar = new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"));
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");
    auto *titulo = new TPanel(this, QStringLiteral("RESTRIÇÃO DE PRODUTOS"));
    titulo->SetName(QStringLiteral("PanelTitulo"));
    titulo->SetAlign(alTop);
    titulo->SetHeight(30);

    auto *topo = new TPanel(this);
    topo->SetName(QStringLiteral("PanelFiltros"));
    topo->SetAlign(alTop);
    topo->SetHeight(214);
    auto *grupoRCA = new TGroupBox(topo, QStringLiteral("RCA"));
    grupoRCA->SetName(QStringLiteral("GBRCA"));
    grupoRCA->SetBounds(8, 4, 420, 60);
    const kv::CodigoBusca rca = kv::CodigoComBusca(grupoRCA, "EditRCA", "", 8, 2);
    EditRCA = rca.codigo;
    EditRCADes = rca.descricao;
    bbRCA = rca.botao;
    auto *lookupRCA = new TCriadorLookup(
        EditRCA, {EditRCADes}, bbRCA,
        ProvedorSQL("select pardes as Fornecedor from par      join rca on cast(parcod as varchar) =:0 and "
                    "rcaparcod=parcod",
                    "select parcod as Código,pardes as Vendedor from par      join rca on  pardes like :0 and "
                    "rcaparcod=parcod order by pardes"));
    lookupRCA->MultiSelecao = true;

    auto *filtros = new TGroupBox(topo, QStringLiteral("Filtros"));
    filtros->SetName(QStringLiteral("GBFiltros"));
    filtros->SetBounds(8, 66, 880, 144);
    const kv::CodigoBusca forn = kv::CodigoComBusca(filtros, "EditForn", "Fornecedor", 8, 14);
    EditForn = forn.codigo;
    new TCriadorLookup(EditForn, {forn.descricao}, forn.botao,
                       ProvedorSQL("select pardes as Fornecedor from forn join par on parcod =:0 and forparcod=parcod",
                                   "select parcod as Código,pardes as Fornecedor from forn join par on  pardes like :0 "
                                   "and forparcod=parcod order by Fornecedor"));
    const kv::CodigoBusca dep = kv::CodigoComBusca(filtros, "EditDep", "Departamento", 340, 14);
    const kv::CodigoBusca sec = kv::CodigoComBusca(filtros, "EditSec", "Seção", 340, 56);
    const kv::CodigoBusca cat = kv::CodigoComBusca(filtros, "EditCat", "Categoria", 600, 14);
    const kv::CodigoBusca scat = kv::CodigoComBusca(filtros, "EditSCat", "SubCategoria", 600, 56);
    EditDep = dep.codigo;
    EditSec = sec.codigo;
    EditCat = cat.codigo;
    EditSCat = scat.codigo;
    // A single creator, owned by the form, links the four levels: department, section, category
    // and subcategory.
    m_departamentos = std::make_unique<TCriadorLookUpDepartamentalizacao>(
        dep.codigo, dep.descricao, dep.botao, sec.codigo, sec.descricao, sec.botao, cat.codigo, cat.descricao,
        cat.botao, scat.codigo, scat.descricao, scat.botao);
    const kv::CodigoBusca marca = kv::CodigoComBusca(filtros, "EditMarca", "Marcas", 8, 56);
    EditMarca = marca.codigo;
    new TCriadorLookup(EditMarca, {marca.descricao}, marca.botao,
                       TCriadorSQL(QStringLiteral("marcas"), QStringLiteral("marcascod"),
                                   QStringLiteral("marcasdes as Descricao"))
                           .Provedor());
    const kv::CodigoBusca fam = kv::CodigoComBusca(filtros, "EditFam", "Família", 8, 98);
    EditFam = fam.codigo;
    new TCriadorLookup(EditFam, {fam.descricao}, fam.botao,
                       TCriadorSQL(QStringLiteral("fam"), QStringLiteral("famcod"), QStringLiteral("famdes as Descricao"))
                           .Provedor());

    QRcaPro.SetName(QStringLiteral("QRcaPro"));
    QRcaPro.SetDatabase(vuzov);
    // The list is never written itself: its marks drive the save.
    QRcaPro.SetCachedUpdates(true);
    // The query starts every row with modificado 'N', and each post marks the row 'S'. Only rows
    // the user changed reach the save. A row marked and then unmarked still counts as changed, so
    // the save simply rewrites it to match its final mark.
    QRcaPro.BeforePost = [](TDataSet *d) {
        d->FieldByName(QStringLiteral("modificado"))->SetAsString(QStringLiteral("S"));
    };
    DsRcaPro.SetDataSet(&QRcaPro);
    DBGrid1 = new TDBGrid(this);
    DBGrid1->SetName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetDataSource(&DsRcaPro);
    // The field and title pairs. chk comes first with a blank title, because tbSelecionarClick
    // makes column 0 the mark column.
    const char *const colunas[][2] = {{"chk", " "},
                                      {"estprocod", "Produto"},
                                      {"prodes", "Descrição"},
                                      {"proref", "Referência"},
                                      {"uvedes", "Embalagem"}};
    for (const auto &c : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(c[0]))->Title()->SetCaption(QString::fromUtf8(c[1]));
    m_grade = std::make_unique<TGridCustomizado>(DBGrid1);

    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    // The screen has no topic of its own: the general help.
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(0); };
    tbSair->OnClick = [this](TObject *) { Close(); };
    // The form starts in browse mode. The query is not open yet, so Alterar stays disabled.
    DefineModo(true);
}

TFormRCAPro::~TFormRCAPro()
{
    if (FormRCAPro == this)
        FormRCAPro = nullptr;
}

void TFormRCAPro::DefineModo(bool consulta)
{
    m_consulta = consulta;
    // Alterar needs an open query with at least one row. With an empty result there is nothing to
    // mark.
    const bool comLinhas = QRcaPro.Active() && !QRcaPro.IsEmpty();
    tbSelecionar->setEnabled(consulta);
    tbSair->setEnabled(consulta);
    tbAlterar->setEnabled(consulta && comLinhas);
    tbGravar->setEnabled(!consulta);
    DBGrid1->SetReadOnly(consulta);
    // The chk field exists only while the query is open. Its read-only flag follows the mode, so
    // marks can be changed only while marking.
    if (TField *chk = QRcaPro.Active() ? QRcaPro.FindField(QStringLiteral("chk")) : nullptr)
        chk->SetReadOnly(consulta);
    EditRCA->SetReadOnly(!consulta);
    bbRCA->setEnabled(consulta);
    // For each filter edit, every direct child of its parent is switched. The labels, buttons and
    // descriptions placed beside it follow the mode as well. A parent shared by several edits is
    // simply walked more than once.
    for (QWidget *filtro : {EditForn, EditDep, EditSec, EditCat, EditSCat, EditMarca, EditFam})
        for (QWidget *w : filtro->parentWidget()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
            w->setEnabled(consulta);
}

QList<int> TFormRCAPro::Representantes() const
{
    const QString texto = EditRCA->Text().trimmed();
    // With "VÁRIOS" the description edit holds the codes separated by commas; otherwise the code
    // edit holds the single code. For example, "12, 7,12,x" gives [12, 7], because text that is
    // not a number, zero, negative numbers and repeated codes are all dropped. An empty edit gives
    // an empty list.
    const QStringList codigos = texto == tformrcapro::kVarios ? EditRCADes->Text().split(QLatin1Char(','))
                                                                : QStringList{texto};
    QList<int> lista;
    for (const QString &c : codigos) {
        bool numero = false;
        const int codigo = c.trimmed().toInt(&numero);
        if (numero && codigo > 0 && !lista.contains(codigo))
            lista << codigo;
    }
    return lista;
}

QString TFormRCAPro::SqlProdutos(QVariantList &valores) const
{
    // Each value goes through kv::ParametroSQL together with valores, and the text it returns is
    // placed in the SQL. No typed value is pasted into the statement itself.
    auto parametro = [&valores](const QVariant &v) { return kv::ParametroSQL(valores, v); };
    // chk is 'X' when the left join found an rcapro row. distinct is needed because with several
    // representatives a product can join several rcapro rows. For example, if representatives 12
    // and 7 both have product 50, the two identical rows collapse into one.
    QStringList l{QStringLiteral("select distinct estprocod "),
                  QStringLiteral("       ,cast(case when (not rcaproprocod is null) then 'X' else '' end  as varchar(1)) "
                                 "as chk "),
                  QStringLiteral("       ,prodes,proref,uvecod,uvedes,cast('N' as varchar(1)) as modificado "),
                  QStringLiteral("from pro"),
                  QStringLiteral("join est on estprocod = procod")};
    // The "and" lines continue the ON clause of the join above them, so est is limited to the
    // session's company.
    l << QStringLiteral("and estempparcod = ") + parametro(CodigoEmpresa);
    const std::pair<const TEdit *, const char *> filtros[] = {
        {EditFam, " and profamcod    = "},  {EditSCat, " and proscatcod   = "}, {EditCat, " and procatcod    = "},
        {EditSec, " and prosecpcod   = "}, {EditDep, " and prodeppcod   = "},  {EditMarca, " and promarcascod = "}};
    // Each filter that is not empty adds one condition on pro. The text is converted with toInt,
    // so text that is not a number becomes 0.
    for (const auto &[edit, linha] : filtros)
        if (!edit->Text().trimmed().isEmpty())
            l << QString::fromLatin1(linha) + parametro(edit->Text().trimmed().toInt());
    // Only uve rows of type 'P' and fpe rows of type 'P' for the same company are joined. The
    // supplier filter then narrows fpe.
    l << QStringLiteral("join uve on uveprocod = procod") << QStringLiteral("and uvetipo='P'")
      << QStringLiteral("join fpe on fpeprocod    = procod") << QStringLiteral("and fpeempparcod = estempparcod")
      << QStringLiteral("and fpetipo='P'");
    if (!EditForn->Text().trimmed().isEmpty())
        l << QStringLiteral(" and fpeforparcod = ") + parametro(EditForn->Text().trimmed().toInt());
    // The representative condition sits in this left join's ON clause, not in WHERE. Products with
    // no rcapro row for the chosen representatives therefore still appear, with a blank chk.
    l << QStringLiteral("     left join rcapro on rcaproprocod = procod ");
    QStringList codigos;
    for (const int rca : Representantes())
        codigos << parametro(rca);
    // An empty representative list would leave "in ()", so callers first check that the list is
    // not empty, as tbSelecionarClick does.
    l << QStringLiteral(" and rcaprorcaparcod in (") + codigos.join(QLatin1Char(',')) + QStringLiteral(") ");
    l << QStringLiteral("where estforalinha <> 'S' ") << QStringLiteral("order by prodes");
    return l.join(QLatin1Char('\n'));
}

void TFormRCAPro::tbSelecionarClick(TObject *)
{
    // With no valid representative nothing is opened. The focus goes back to the RCA code.
    if (Representantes().isEmpty()) {
        EditRCA->setFocus();
        Mensagem(QStringLiteral("Informe o Rca."), 4);
        return;
    }
    QVariantList valores;
    const QString sql = SqlProdutos(valores);
    try {
        // If the open fails, the message is shown and the form goes back to browse mode.
        kv::AbreComValores(QRcaPro, sql, valores);
    } catch (const kv::BaseException &e) {
        Mensagem(e.message(), 4);
        DefineModo(true);
        return;
    }
    // The mark column is set again after every open, because the query's fields are rebuilt.
    m_grade->DefinirColunaMarcacao(DBGrid1->Columns(0));
    DefineModo(true);
    DBGrid1->setFocus();
}

void TFormRCAPro::tbAlterarClick(TObject *)
{
    DefineModo(false);
}

void TFormRCAPro::tbGravarClick(TObject *)
{
    // Any answer other than 6 cancels the save before anything is read or written.
    if (Mensagem(QStringLiteral("Tem certeza que deseja aplicar as alterações?"), 16) != 6)
        return;
    const QDateTime agora = DataHoraServidor();
    // The changed products, and those of them now allowed.
    QList<int> mudados, marcados;
    const TField *produto = QRcaPro.FieldByName(QStringLiteral("estprocod"));
    const TField *chk = QRcaPro.FieldByName(QStringLiteral("chk"));
    const TField *modificado = QRcaPro.FieldByName(QStringLiteral("modificado"));
    // Rows are read by index from 1 to RecordCount. For example, rows A (S, X), B (N) and C (S,
    // blank) give mudados [A, C] and marcados [A].
    for (int i = 1; i <= QRcaPro.RecordCount(); ++i) {
        if (QRcaPro.ValueAt(i, modificado).toString() != QLatin1String("S"))
            continue;
        mudados << QRcaPro.ValueAt(i, produto).toInt();
        if (QRcaPro.ValueAt(i, chk).toString() == QLatin1String("X"))
            marcados << mudados.last();
    }
    // The current row is remembered and the grid controls are disabled. termina restores both, and
    // closes the waiting dialog, on success and on failure alike.
    const int linha = QRcaPro.RecNo();
    QRcaPro.DisableControls();
    Aguarde(2);
    auto termina = [&] {
        if (linha > 0)
            QRcaPro.SetRecNo(linha);
        QRcaPro.EnableControls();
        FechaAguarde();
    };
    TControleTransacao::IniciarTransacao(this);
    try {
        // For each representative, the changed products are deleted first and the marked ones
        // inserted again. The final rows therefore match the marks, whatever was there before. The
        // inserted values are, in order, the user, the server time, the representative and the
        // product.
        for (const int rca : Representantes()) {
            // Another workstation saving this representative's products
            // waits here for ours, and then rewrites what it changed.
            ExecutaSQL(QStringLiteral("select rcaparcod from rca where rcaparcod = :0 for update"), rca);
            for (const int p : std::as_const(mudados))
                ExecutaSQL(QStringLiteral("delete from rcapro where rcaprorcaparcod = :0 and rcaproprocod = :1"),
                           QVariantList{rca, p});
            for (const int p : std::as_const(marcados))
                ExecutaSQL(QStringLiteral("insert into rcapro values (:0,:1,:2,:3)"),
                           QVariantList{CodigoUsuario, agora, rca, p});
        }
        TControleTransacao::ConfirmarTransacao(this);
    } catch (...) {
        TControleTransacao::DesfazerTransacao(this);
        termina();
        throw;
    }
    // Back to browse mode only after the commit.
    DefineModo(true);
    termina();
}
