/*
 * Builds the main menu tree and the recent-access panel from the database. MontaMenuArvore takes
 * its statement from SqlMenuArvore and runs it on the query QueryMenu supplies. It turns each row
 * into a group or item node and records the item rows in NosMenuPrincipal. The query is left open
 * so AbreRotinaMenu can later scan it for the clicked entry, hand that entry's key to AbrirRotina,
 * log the access and rebuild the history panels, which hang in the list headed by
 * PaineisHistorico. Every routine that uses the registered controls returns quietly when none are
 * registered.
 */
#include "shell/ArvoreMenu.h"

#include "core/Mensagem.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "shell/AbrirRotina.h"
#include "shell/Login.h"

#include <QBoxLayout>
#include <QTreeWidget>
#include <QVariantList>

namespace {

namespace arvoremenu {

// Custom item-data role holding the image index: 1 on group nodes and 3 on item nodes. ImagemNo
// gives 0 for a null node or for one that never got the role.
constexpr int kPapelImagem = Qt::UserRole + 1;

// Null until DefineControlesMenu is called. It is a plain pointer, so the registered controls must
// outlive any later menu or history call.
kv::ControlesMenu *controlesRegistrados = nullptr;

// Function-local static: created on first use and shared by every call made without a hook query,
// so its open result set persists between calls.
TQuery &queryPropria()
{
    static TQuery query;
    return query;
}

// Collects the statement's values as parameters, in order of appearance.
class Montagem
{
public:
    explicit Montagem(QVariantList &parametros) : m_parametros(parametros) {}

    // Appends the value and returns a placeholder named by its index, so the first call gives
    // ":p0", the second ":p1", and so on. MontaMenuArvore binds Params[i] in the same order, so
    // the placeholder text and the list position must never diverge.
    QString parametro(const QVariant &valor)
    {
        m_parametros.append(valor);
        return QStringLiteral(":p%1").arg(m_parametros.size() - 1);
    }

private:
    QVariantList &m_parametros;
};

} // namespace arvoremenu

} // namespace

namespace kv {

std::function<TQuery *()> QueryMenuHook;

ControlesMenu *ControlesMenuPrincipal()
{
    return arvoremenu::controlesRegistrados;
}

void DefineControlesMenu(ControlesMenu *controles)
{
    arvoremenu::controlesRegistrados = controles;
}

TQuery *QueryMenu()
{
    // A hook that is set but returns null falls back to the built-in query, which is rebound to
    // vuzov on every call.
    if (QueryMenuHook)
        if (TQuery *q = QueryMenuHook())
            return q;
    TQuery &q = arvoremenu::queryPropria();
    q.SetDatabase(vuzov);
    return &q;
}

std::unique_ptr<TipoPainel> &PaineisHistorico()
{
    static std::unique_ptr<TipoPainel> cabeca;
    return cabeca;
}

int ImagemNo(const QTreeWidgetItem *no)
{
    return no ? no->data(0, arvoremenu::kPapelImagem).toInt() : 0;
}

// The login and the search text travel as parameters, never inside the
// statement's text, so an apostrophe typed in the search cannot end a literal.
// "%" and "_" keep their pattern meaning.
QString SqlMenuArvore(const QString &login, const QString &busca, QVariantList &parametros)
{
    arvoremenu::Montagem m(parametros);
    // Support logins skip every privilege join and see all active entries. Any other login sees
    // only items that have a priv row for that login and a menu_secreto of 'N'.
    const bool restrito = !EhLoginSuporte(login);
    QString textoBusca;
    if (!busca.isEmpty())
        textoBusca = RetornaValor(QStringLiteral("select f_sem_acento(:0)"), busca).toString().toLower();
    // Each call appends two new parameters, so with a search the three calls below add six
    // placeholders.
    auto condicao = [&]() -> QString {
        if (busca.isEmpty())
            return QString();
        return QStringLiteral(" and ( (select f_sem_acento(lower(f.menudes))) like '%' || %1 || '%' "
                              "or (select f_sem_acento(lower(p.menudes))) like '%' || %2 || '%' )")
            .arg(m.parametro(textoBusca), m.parametro(textoBusca));
    };
    auto direitos = [&](const QString &coluna, const QString &secreto) -> QString {
        if (!restrito)
            return QString();
        return QStringLiteral(" join priv on %1=privmenuform and privusulogin=%2 and %3 = 'N' ")
            .arg(coluna, m.parametro(login), secreto);
    };

    // Restricted with a search, the placeholders come out as follows: login at :p0 and :p1, search
    // at :p2 and :p3, login at :p4 and :p5, search at :p6 and :p7, login at :p8, and search at :p9
    // and :p10. That makes eleven in all, and only five without a search.
    QString sql = QStringLiteral("select * from ( select * from menu ");
    if (restrito)
        sql += QStringLiteral(" left join priv on menuform=privmenuform and privusulogin=%1 and menu_secreto = 'N' ")
                   .arg(m.parametro(login));
    // First part: the group rows that have at least one active child (not the group itself)
    // matching the search and, when restricted, allowed by privileges.
    sql += QStringLiteral(" where menucod in ( select distinct f.menugrupo as cod from menu f "
                          "join menu p on f.menugrupo = p.menucod ");
    sql += direitos(QStringLiteral("f.menuform"), QStringLiteral("f.menu_secreto"));
    sql += QStringLiteral(" where f.menucod<>f.menugrupo and f.menuativo='S' ") + condicao()
           + QStringLiteral(" order by f.menugrupo ) ");
    // Synthetic group for custom reports. Its code and its group are both max(menucod)+1, so
    // MontaMenuArvore treats it as a group row. The case expression empties the join, and so drops
    // this row, unless some menurel row has no positive menugrupo.
    sql += QStringLiteral(" union select (select max(menucod) from menu)+1 as menucod "
                          ",'Relatórios Personalizados' as menudes ,(select max(menucod) from menu)+1 as menugrupo "
                          ",'0' as menuatalho ,'' as menuform ,'S' as menuativo ,'N' as menu_secreto ");
    // In restricted mode the first part carries priv's columns from its left join, so each later
    // branch appends priv.* as well to keep the column counts of the union equal.
    if (restrito)
        sql += QStringLiteral(",priv.* ");
    sql += QStringLiteral(" from menu m join menurel r on true and case when (select count(f.menucod) from menurel f "
                          "where not (coalesce(f.menugrupo,0) >0) )> 0 then 1 else 0 end > 0 ");
    if (restrito)
        sql += direitos(QStringLiteral("r.menuform"), QStringLiteral("r.menu_secreto"))
               + QStringLiteral(" group by privusulogin,priva,privi,prive,privmenuform ");
    sql += QStringLiteral(" union select f.* ");
    if (restrito)
        sql += QStringLiteral(",priv.* ");
    sql += QStringLiteral(" from menu f join menu p on f.menugrupo = p.menucod ");
    sql += direitos(QStringLiteral("f.menuform"), QStringLiteral("f.menu_secreto"));
    sql += QStringLiteral(" where f.menucod<>f.menugrupo and f.menuativo='S' ") + condicao();
    // Fourth part: custom reports from menurel, with codes shifted past the menu table's maximum
    // so they cannot collide. For example, with a maximum menucod of 120, menurel row 4 becomes
    // 125 and, lacking a positive group, hangs under the synthetic group 121.
    sql += QStringLiteral(" union select max(p.menucod)+1+f.menucod as menucod ,f.menudes "
                          ",case when (f.menugrupo > 0) then f.menugrupo else max(p.menucod)+1 end as menugrupo "
                          ",f.menuatalho ,f.menuform ,f.menuativo ,f.menu_secreto ");
    if (restrito)
        sql += QStringLiteral(",priv.* ");
    sql += QStringLiteral(" from menu p join menurel f on true ");
    sql += direitos(QStringLiteral("f.menuform"), QStringLiteral("f.menu_secreto"));
    sql += QStringLiteral(" where 1 = 1 ") + condicao()
           + QStringLiteral(" group by f.menucod ,f.menudes ,f.menugrupo ,f.menuatalho ,f.menuform ,f.menuativo "
                            ",f.menu_secreto ");
    if (restrito)
        sql += QStringLiteral(",privusulogin,priva,privi,prive,privmenuform ");
    sql += QStringLiteral(" order by menugrupo ) as a order by menugrupo,menucod");
    return sql;
}

} // namespace kv

std::vector<NoMenu> &kv::NosMenuPrincipal()
{
    static std::vector<NoMenu> nos;
    return nos;
}

void LiberaNosMenuPrincipal()
{
    kv::NosMenuPrincipal().clear();
}

void MontaMenuArvore(const QString &login, QTreeWidget *arvore, const QString &busca)
{
    // The tree and the node records are cleared together, so positions in NosMenuPrincipal always
    // refer to the result about to be opened.
    arvore->clear();
    LiberaNosMenuPrincipal();
    TQuery *q = kv::QueryMenu();
    if (q->Active())
        q->Close();
    q->SQL.Clear();

    QVariantList parametros;
    q->SQL.SetText(kv::SqlMenuArvore(login, busca, parametros));
    for (int i = 0; i < parametros.size(); ++i)
        q->Params[i].SetValue(parametros[i]);
    q->Open();
    q->First();

    // A search always shows the info panel, sized by whether rows came back; without a search the
    // panel is collapsed to zero height.
    if (!busca.isEmpty())
        MostraInfoPesquisa(busca, q->Eof());
    else if (kv::ControlesMenu *c = kv::ControlesMenuPrincipal(); c && c->PanelInfoPesquisa)
        c->PanelInfoPesquisa->SetHeight(0);

    QTreeWidgetItem *grupo = nullptr;
    // posicao counts every row, groups included, so a NoMenu's posicao is its row index in the
    // open query, not its index in the vector.
    for (int posicao = 0; !q->Eof(); q->Next(), ++posicao) {
        const int codigo = q->FieldByName(QStringLiteral("menucod"))->AsInteger();
        const QString descricao = q->FieldByName(QStringLiteral("menudes"))->AsString();
        QTreeWidgetItem *no = nullptr;
        // A row whose code equals its group is a group: it becomes a top-level node and the parent
        // of the item rows that follow, until the next group row. An item row seen before any
        // group row lands at the top level.
        if (codigo == q->FieldByName(QStringLiteral("menugrupo"))->AsInteger()) {
            no = new QTreeWidgetItem(arvore, {RemoveAcentos(descricao).toUpper()});
            no->setData(0, arvoremenu::kPapelImagem, 1);
            grupo = no;
        } else {
            const QString texto = q->FieldByName(QStringLiteral("menuatalho"))->AsString() + QLatin1Char('-') + descricao;
            no = grupo ? new QTreeWidgetItem(grupo, {texto}) : new QTreeWidgetItem(arvore, {texto});
            no->setData(0, arvoremenu::kPapelImagem, 3);
            NoMenu registro;
            registro.menuform = q->FieldByName(QStringLiteral("menuform"))->AsString();
            registro.posicao = posicao;
            registro.login = login;
            kv::NosMenuPrincipal().push_back(registro);
        }
    }
    // Leaving the query open and back on its first row is a precondition for AbreRotinaMenu, which
    // returns at once on a closed query.
    q->First();
    if (!busca.isEmpty())
        arvore->expandAll();
}

// The error label is written only when nothing matched, so after a successful search it keeps its
// previous text.
void MostraInfoPesquisa(const QString &busca, bool vazio)
{
    kv::ControlesMenu *c = kv::ControlesMenuPrincipal();
    if (!c || !c->PanelInfoPesquisa)
        return;
    c->PanelInfoPesquisa->SetVisible(true);
    const QString citada = QLatin1Char('"') + busca + QLatin1Char('"');
    if (c->Label_texto_da_pesquisa)
        c->Label_texto_da_pesquisa->SetCaption(citada);
    if (vazio) {
        if (c->Label_texto_erro_pesquisa)
            c->Label_texto_erro_pesquisa->SetCaption(citada);
        c->PanelInfoPesquisa->SetHeight(170);
    } else {
        c->PanelInfoPesquisa->SetHeight(35);
    }
}

void AbreRotinaMenu(const QString &descricao, const QString &atalho)
{
    TQuery *q = kv::QueryMenu();
    if (!q->Active())
        return;
    // Exact, case-sensitive comparison of the whole values.
    bool achou = false;
    // Scans the result left by the last MontaMenuArvore, so a search-filtered tree can only open
    // what that search returned. The cursor ends on the match, and menuform is read from there.
    for (q->First(); !q->Eof(); q->Next()) {
        if (q->FieldByName(QStringLiteral("menudes"))->AsString() == descricao
            && q->FieldByName(QStringLiteral("menuatalho"))->AsString() == atalho) {
            achou = true;
            break;
        }
    }
    if (!achou)
        return;
    const QString rotina = q->FieldByName(QStringLiteral("menuform"))->AsString();
    // The access is logged and the history rebuilt only when some stage recognised the key;
    // otherwise the unknown key is shown in a message.
    if (AbrirRotina(rotina)) {
        RegistraAcesso(rotina);
        LiberaPaineisHistorico(kv::PaineisHistorico());
        MontaHistoricoAcesso();
    } else {
        Mensagem(QStringLiteral("Tela não encontrada: ") + rotina, 8);
    }
}

// Keeps one row per user and routine: an existing pair only gets the server's current time, and a
// new pair is inserted positionally as user, routine, time, which the table's column order must
// follow.
void RegistraAcesso(const QString &rotina)
{
    if (ExisteRegistro(QStringLiteral("select ha_usuparcod from hist_acesso where ha_usuparcod =:0 and ha_menuform =:1"),
                       QVariantList{CodigoUsuario, rotina}))
        ExecutaSQL(QStringLiteral("update hist_acesso set ha_data = :0 where ha_usuparcod =:1 and ha_menuform =:2"),
                   QVariantList{DataHoraServidor(), CodigoUsuario, rotina});
    else
        ExecutaSQL(QStringLiteral("insert into hist_acesso values (:0,:1,:2)"),
                   QVariantList{CodigoUsuario, rotina, DataHoraServidor()});
}

void MontaHistoricoAcesso()
{
    kv::ControlesMenu *c = kv::ControlesMenuPrincipal();
    if (!c || !c->Panel_hist_acesso)
        return;
    if (c->EditLimRotinas && c->EditLimRotinas->Text().isEmpty())
        c->EditLimRotinas->SetText(QStringLiteral("5"));
    // The limit box accepts digits only; a text that is no number still
    // must not reach the statement.
    const int limite = c->EditLimRotinas ? c->EditLimRotinas->Text().toInt() : 5;
    const QString usuario = QString::number(CodigoUsuario);
    auto q = AbreConsulta(
        QStringLiteral("select * from ( select distinct menuatalho,menudes,menuform "
                       ",cast((select upper(menudes) from menu where menucod = f.menugrupo limit 1)||' => '||menudes as "
                       "varchar(254)) as descricao ,ha_data,cast(to_char(ha_data,'yyyy-MM-dd hh24:mi:ss') as timestamp) "
                       "from hist_acesso join menu f on f.menuform = ha_menuform and menuativo = 'S' "
                       "where ha_usuparcod =")
        + usuario
        + QStringLiteral(" union select distinct menuatalho,menudes,menuform "
                         ",cast('RELATÓRIOS PERSONALIZADOS => '||menudes as varchar(254)) as descricao "
                         ",ha_data,cast(to_char(ha_data,'yyyy-MM-dd hh24:mi:ss') as timestamp) "
                         "from hist_acesso join menurel f on f.menuform = ha_menuform and menuativo = 'S' "
                         "where ha_usuparcod =")
        + usuario
        + QStringLiteral(" order by ha_data desc ) as t "
                         "order by cast(to_char(ha_data,'yyyy-MM-dd hh24:mi:ss') as timestamp) desc limit ")
        + QString::number(limite));

    QWidget *caixa = c->Panel_hist_acesso;
    auto *layout = qobject_cast<QBoxLayout *>(caixa->layout());
    if (!layout) {
        layout = new QVBoxLayout(caixa);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addStretch(1);
    }
    int linhas = 0;
    // linhas counts every returned row, including ones whose panel already exists and is skipped.
    // With 3 rows, the history box is 25*3+40 = 115 high.
    for (; !q->Eof(); q->Next()) {
        ++linhas;
        const QString rotina = q->FieldByName(QStringLiteral("menuform"))->AsString();
        if (caixa->findChild<QWidget *>(QStringLiteral("panel_") + rotina))
            continue;
        const QString atalho = q->FieldByName(QStringLiteral("menuatalho"))->AsString();
        const QString dica = atalho + QLatin1Char('-') + q->FieldByName(QStringLiteral("menudes"))->AsString();

        auto *painel = new TPanel(caixa);
        painel->SetName(QStringLiteral("panel_") + rotina);
        painel->setFixedHeight(25);
        painel->setFrameShape(QFrame::NoFrame);
        painel->SetColor(TColor(0xFFFFFF));
        painel->SetHint(dica);
        auto *linha = new QHBoxLayout(painel);
        linha->setContentsMargins(0, 0, 0, 0);

        auto *imagem = new TLabel(painel);
        imagem->SetName(QStringLiteral("image_") + rotina);
        imagem->setFixedWidth(40);
        imagem->setPixmap(c->Image_TavrinPequeno);
        imagem->SetHint(dica);
        linha->addWidget(imagem);

        auto *rotulo = new TLabel(painel);
        rotulo->SetName(QStringLiteral("label_") + rotina);
        rotulo->SetCaption(
            RemoveAcentos(atalho + QLatin1Char('-') + q->FieldByName(QStringLiteral("descricao"))->AsString(), false, false)
                .toUpper());
        rotulo->setCursor(Qt::PointingHandCursor);
        rotulo->SetHint(dica);
        if (c->OnClickHistorico) {
            auto clique = c->OnClickHistorico;
            rotulo->OnClick = [clique, rotulo](TObject *) { clique(rotulo); };
        }
        linha->addWidget(rotulo, 1);

        // Below the rows already there, above the closing stretch.
        layout->insertWidget(layout->count() - 1, painel);
        RegistraPainel(kv::PaineisHistorico(), painel);
    }
    if (c->Panel_hist)
        c->Panel_hist->SetHeight(25 * linhas + 40);
}

void LiberaPaineisHistorico(std::unique_ptr<TipoPainel> &lista)
{
    while (lista) {
        // The row's label may be the one whose click brought us here, still
        // inside its own mouse event: the row is hidden and loses its names
        // at once (so a rebuild right after makes it again) and is destroyed
        // once the event has returned.
        if (QWidget *painel = lista->painel.data()) {
            painel->hide();
            painel->setObjectName(QString());
            for (QWidget *filho : painel->findChildren<QWidget *>())
                filho->setObjectName(QString());
            painel->deleteLater();
        }
        // Moving the next node into the head destroys the nodes one at a time, so a long list is
        // freed without recursive destructor calls, and the head ends null.
        lista = std::move(lista->proximo);
    }
}

void LimpaHistoricoAcesso()
{
    // Keeps the ten most recent accesses of the user. The query sorts newest first, Last() lands
    // on the tenth row (or on the oldest when there are fewer), and everything strictly older than
    // that time is deleted. For example, with 14 rows and the tenth at 09:00, the four earlier
    // rows go and any ties at 09:00 stay.
    auto q = AbreConsulta(
        QStringLiteral("select menuatalho,menudes,menuform,cast((select upper(menudes) from menu where menucod = "
                       "f.menugrupo limit 1)||' => '||menudes as varchar(254)) as descricao,ha_data "
                       "from hist_acesso join menu f on f.menuform = ha_menuform where ha_usuparcod =")
        + QString::number(CodigoUsuario)
        + QStringLiteral(" order by cast(to_char(ha_data,'yyyy-MM-dd hh24:mi:ss ') as timestamp) desc limit 10"));
    // With no row the date is empty and the delete below removes nothing.
    QVariant limite = QVariant(QMetaType(QMetaType::QDateTime));
    if (!q->Eof()) {
        q->Last();
        limite = q->FieldByName(QStringLiteral("ha_data"))->AsDateTime();
    }
    ExecutaSQL(QStringLiteral("delete from hist_acesso where ha_usuparcod =") + QString::number(CodigoUsuario)
                   + QStringLiteral(" and ha_data < :0 "),
               limite);
}
