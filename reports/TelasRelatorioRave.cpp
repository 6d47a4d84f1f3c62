/*
 * Shared building blocks for report screens that run their own queries. They set up the behaviour
 * of a plain form and create named code filters. LigacaoCodigo wires each filter to lookup and
 * search statements. Other pieces are the product-packaging search statement, the FiltrosProdutoNF
 * filters and the clauses they add to a ConsultaMontada, number parsing, printing of a report
 * file, and server-clock strings. A screen first calls CriaFiltrosProduto, which stores the edits
 * it creates. Later the clause builders read those edits while the statement is being assembled.
 * ColunasRotuladas chains onto the dataset's AfterOpen, so the labels come back every time the
 * query is reopened.
 */
#include "reports/TelasRelatorioRave.h"

#include "core/CabecalhoEmpresa.h"
#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/FiltrosTecla.h"
#include "core/ListaForms.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TextoControles.h"
#include "core/ValidacaoCodigo.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "platform/ui/StdCtrls.h"
#include "reports/TFrmRelEst.h"

#include <vector>

namespace kv {

namespace {
// Declared here so ColunasRotuladas and RotulaCampos can use it; it is defined in the second
// anonymous namespace at the end.
void rotula(TDataSet &dados, const std::vector<std::pair<const char *, const char *>> &rotulos);
} // namespace

void ComportamentoTelaSimples(TForm *form)
{
    form->SetKeyPreview(true);
    form->OnPaint = [](TObject *) { TrazMensagemFrente(nullptr); };
    form->OnClose = [form](TObject *, TCloseAction &acao) {
        RegistraFormFechado(form);
        // caFree destroys the form once the close finishes. RegistraFormFechado runs before that,
        // while the form still exists.
        acao = caFree;
    };
}

ControlesCodigo FiltroCodigo(QWidget *pai, const char *codigo, const char *botao, const char *descricao,
                             const QString &rotulo, int x, int y)
{
    auto *l = new TLabel(pai, rotulo);
    // The label sits in the 16 pixels just above the code edit: with y = 40 it covers 24 to 40.
    l->SetBounds(x, y - 16, 200, 16);
    // A description edit is created only when a description name is given, so c.descricao is null
    // otherwise and is not named.
    ControlesCodigo c = CriaControlesCodigo(pai, QStringLiteral("X"), x, y, descricao != nullptr);
    c.codigo->SetName(QString::fromLatin1(codigo));
    c.botao->SetName(QString::fromLatin1(botao));
    if (c.descricao)
        c.descricao->SetName(QString::fromLatin1(descricao));
    return c;
}

// The code edit is the QObject parent, so the binding is destroyed with the edit. Callers can
// therefore create it with new and keep no pointer. With empty search lists, the search fills the
// code edit and the same targets as the check.
LigacaoCodigo::LigacaoCodigo(TEdit *codigo, const QList<QWidget *> &alvos, TBitBtn *botao, TDataSource *fonte,
                             std::function<SQLLookup()> sql, const QList<QWidget *> &codigosBusca,
                             const QList<QWidget *> &alvosBusca)
    : QObject(codigo), m_codigo(codigo), m_alvos(alvos),
      m_codigosBusca(codigosBusca.isEmpty() ? QList<QWidget *>{codigo} : codigosBusca),
      m_alvosBusca(alvosBusca.isEmpty() ? alvos : alvosBusca), m_botao(botao), m_fonte(fonte), m_sql(std::move(sql))
{
    // The edit handlers capture this without a guard. The binding is a child of the edit, so it
    // exists for as long as the edit can fire them.
    codigo->OnEnter = [this](TObject *) { Entra(); };
    codigo->OnChange = [this](TObject *) { VerificaCodigoAlterado(m_codigo, m_alvos); };
    codigo->OnKeyPress = [this](TObject *, QChar &k) {
        EspacoBusca(m_codigo, k, nullptr, m_botao);
        // If EspacoBusca clears the key (k becomes null), no digit check runs on it.
        if (!k.isNull())
            SoNumero(k);
    };
    codigo->OnExit = [this](TObject *) { Sai(); };
    // The button does not own the binding and may outlive it, so the click first checks through
    // the QPointer that the binding still exists.
    botao->OnClick = [self = QPointer<LigacaoCodigo>(this)](TObject *) {
        if (self)
            self->Busca();
    };
}

void LigacaoCodigo::Entra()
{
    SaiCampoCodigo(m_codigo, m_alvos);
    // Leading zeros are removed, so "007" on entry and "7" on exit count as the same code.
    m_entrada = TiraZerosEsquerda(m_codigo->Text());
}

void LigacaoCodigo::Sai()
{
    SaiCampo(m_codigo);
    const QString codigo = TiraZerosEsquerda(m_codigo->Text());
    const bool semDescricao = !m_alvos.isEmpty() && TextoControle(m_alvos.last()).isEmpty();
    // The code is looked up again when it changed. It is also looked up when a code is present but
    // the last target is empty, for example a code restored without its description.
    if (codigo != m_entrada || (semDescricao && !codigo.isEmpty())) {
        // The statements are fetched at each lookup, so a provider other than SQLFixo can return
        // statements that depend on the current filters.
        const SQLLookup sql = m_sql();
        ValidaCodigo(m_fonte, m_codigo, m_alvos, sql.porCodigo, sql.busca, m_botao, true, true);
    } else {
        GuardaTextos(Edits(m_alvos), QStringLiteral("p"));
        LembrarCodigo = true;
    }
    // Refreshed after the lookup, which may have changed the code text, so the next exit compares
    // against what is now shown.
    m_entrada = TiraZerosEsquerda(m_codigo->Text());
}

void LigacaoCodigo::Busca()
{
    Localiza(m_fonte, m_codigosBusca, m_alvosBusca, m_sql().busca, true, true, true);
    // Taking the code the search filled in as the entry value means leaving the field right after
    // a search does not look it up again.
    m_entrada = TiraZerosEsquerda(m_codigo->Text());
}

std::function<SQLLookup()> SQLFixo(const QString &porCodigo, const QString &busca)
{
    return [l = SQLLookup{porCodigo, busca}] { return l; };
}

// The company number is written into the text as a literal. Both variants offer only packagings
// with uvecom = 'S' whose stock row has estdispven = 'S'. :0 is compared with segment plus
// sub-segment, never with the brand.
QString SQLProdutoEmbalagem(bool marca, const QString &fornecedor)
{
    const QString empresa = QString::number(CodigoEmpresa);
    if (marca)
        return QStringLiteral("select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||marcasdes||' '||"
                              "ssegdes as varchar(254)) as Descrição,proref as Referência from pro join seg on "
                              "segcod=prosegcod join uve on procod=uveestprocod and uveestempparcod=") +
               empresa +
               QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                              "and estdispven='S' join sseg on ssegcod=uvessegcod join marcas on "
                              "promarcascod=marcascod where (segdes||' '||ssegdes) like :0 order by Descrição");
    // fornecedor is placed directly before "join uve" with nothing between, so a non-empty value
    // must end with a space.
    return QStringLiteral("select procod as Código,uvessegcod as Embalagem,cast(segdes||' '||ssegdes as "
                          "varchar(254)) as Descrição,proref as Referência from pro join seg on segcod=prosegcod ") +
           fornecedor + QStringLiteral("join uve on procod=uveestprocod and uveestempparcod=") + empresa +
           QStringLiteral(" and uvecom='S' join est on estprocod=uveestprocod and estempparcod=uveestempparcod "
                          "and estdispven='S' join tabelas_preco on tp_lp_codigo=1 and tp_pro_codigo=estprocod and "
                          "tp_disp = 'S' join sseg on ssegcod=uvessegcod where (segdes||' '||ssegdes) like :0 "
                          "order by Descrição");
}

void FiltrosProdutoNF::CriaFiltrosProduto(QWidget *pai, int x, int y)
{
    struct Filtro {
        const char *codigo, *botao, *descricao, *rotulo;
        TEdit **cod, **des;
        const char *porCodigo, *busca;
    };
    // Each entry gives the control names, the label, where to store the created edits, and the
    // by-code and search statements of one filter.
    const Filtro filtros[] = {
        {"EditForCod", "bbForn", "EditForDes", "Fornecedor Principal", &EditForCod, &EditForDes,
         "select pardes as fornecedor from par join fpe on fpeforparcod = parcod and fpeforparcod =:0 ",
         "select distinct fpeforparcod,pardes as fornecedor from par join fpe on  fpeforparcod = parcod and pardes "
         "like :0 order by fornecedor "},
        {"EditForAltCod", "bbForAlt", "EditForAltDes", "Fornecedor Alternativo", &EditForAltCod, &EditForAltDes,
         "select pardes as fornecedor from par join fae on faeforparcod = parcod and faeforparcod =:0 ",
         "select distinct faeforparcod,pardes as fornecedor from par join fae on  faeforparcod = parcod and pardes "
         "like :0 order by fornecedor "},
        {"EditDeppCod", "bbDepP", "EditDepPDes", "Departamento", &EditDeppCod, &EditDepPDes,
         "select deppdes from depp where deppcod = :0",
         "select deppcod,deppdes from depp where deppdes like :0 order by deppdes"},
        {"EditSecpCod", "bbSec", "EditSecpDes", "Seção", &EditSecpCod, &EditSecpDes,
         "select secpdes from secp where secpcod = :0",
         "select secpcod, secpdes as descricao,secpdeppcod as Departamento from secp  where (secpdes like :0) order "
         "by secpdes"},
        {"EditCatCod", "bbCat", "EditCatDes", "Categoria", &EditCatCod, &EditCatDes,
         "select catdes from cat where catcod = :0",
         "select  catcod, catdes ,catsecpcod as secao from cat where (catdes like :0) order by catdes"},
        {"EditSCatCod", "bbSCat", "EditSCatDes", "SubCategoria", &EditSCatCod, &EditSCatDes,
         "select scatdes from scat where scatcod=:0",
         "select scatcod,scatdes,scatcatcod as Categoria from scat where scatdes like :0 order by scatdes"},
        {"EditSegCod", "bbSeg", "EditSegDes", "Segmento", &EditSegCod, &EditSegDes,
         "select segdes from seg where segcod=:0;",
         "select segcod,segdes,segscatcod as SubCategoria from seg where segdes like :0 order by segdes;"},
    };
    // Filters are stacked 40 pixels apart. Starting at y = 20, the seven filters sit at 20 through
    // 260 and the product filter at 300.
    for (const Filtro &f : filtros) {
        const ControlesCodigo c = FiltroCodigo(pai, f.codigo, f.botao, f.descricao, QString::fromUtf8(f.rotulo), x, y);
        *f.cod = c.codigo;
        *f.des = c.descricao;
        // No data source is passed, so neither the search nor the check lays its grid out by one.
        new LigacaoCodigo(c.codigo, {c.descricao}, c.botao, nullptr,
                          SQLFixo(QString::fromUtf8(f.porCodigo), QString::fromUtf8(f.busca)));
        y += 40;
    }
    const ControlesCodigo p = FiltroCodigo(pai, "EditPro", "bbPro", "EditProDes", QStringLiteral("Produto"), x, y);
    EditPro = p.codigo;
    EditProDes = p.descricao;
    // The hidden edit receives the packaging code, which Produto needs to narrow the filter to one
    // packaging.
    Edit2 = new TEdit(pai);
    Edit2->SetName(QStringLiteral("Edit2"));
    Edit2->SetVisible(false);
    // A typed product code is matched against the description, as the one
    // statement serves the check and the search.
    auto sql = [] {
        const QString s = SQLProdutoEmbalagem(true, QString());
        return SQLLookup{s, s};
    };
    // The check fills the hidden packaging edit and the description. The search fills the product
    // and packaging codes into EditPro and Edit2, and the description into EditProDes.
    new LigacaoCodigo(EditPro, {Edit2, EditProDes}, p.botao, nullptr, sql, {EditPro, Edit2}, {EditProDes});
}

void FiltrosProdutoNF::Fornecedores(ConsultaMontada &c) const
{
    // A text of only spaces counts as blank and adds no clause.
    if (!EditForCod->Text().trimmed().isEmpty())
        c.Valor(QStringLiteral(" and exists (select 1 from fpe where fpeprocod = procod and fpeforparcod = "),
                CodigoDoEdit(EditForCod), QStringLiteral(") "));
    if (!EditForAltCod->Text().trimmed().isEmpty())
        c.Valor(QStringLiteral(" and exists (select 1 from fae where faeprocod = procod and faeforparcod = "),
                CodigoDoEdit(EditForAltCod), QStringLiteral(") "));
}

void FiltrosProdutoNF::Produto(ConsultaMontada &c) const
{
    if (EditPro->Text().trimmed().isEmpty())
        return;
    c.Valor(QStringLiteral(" and procod ="), CodigoDoEdit(EditPro), QStringLiteral(" "));
    // A product without its packaging matches nothing.
    const QString embalagem = Edit2->Text().trimmed();
    c.Valor(QStringLiteral(" and uvessegcod ="), embalagem.isEmpty() ? QVariant() : QVariant(CodigoDoEdit(Edit2)),
            QStringLiteral(" "));
}

void FiltrosProdutoNF::Nivel(ConsultaMontada &c, const TEdit *edit, const char *coluna) const
{
    if (!edit->Text().trimmed().isEmpty())
        c.Valor(QStringLiteral(" and ") + QString::fromLatin1(coluna) + QStringLiteral(" ="), CodigoDoEdit(edit),
                QStringLiteral(" "));
}

void FiltrosProdutoNF::Nivel(ConsultaMontada &c, const QString &juncao, const TEdit *edit, const char *coluna) const
{
    // With EditCatCod blank, this adds "left join cat on scatcatcod = catcod " and no filter. With
    // a code it adds an inner join followed by " and catcod =" and the code.
    c.Linha((edit->Text().trimmed().isEmpty() ? QStringLiteral("left ") : QString()) + juncao);
    Nivel(c, edit, coluna);
}

void FiltrosProdutoNF::Hierarquia(ConsultaMontada &c, const char *subsegmento) const
{
    // The levels are joined only as the filters ask: a product without a
    // brand, a segment or a department is still counted.
    Nivel(c, QStringLiteral("join seg on prosegcod=segcod "), EditSegCod, "segcod");
    // Brand and sub-segment are always left joined. Passing "uvessegcod", for example, gives "left
    // join sseg on uvessegcod=ssegcod ".
    c.Linha(QStringLiteral("left join marcas on promarcascod=marcascod left join sseg on ") + QString::fromLatin1(subsegmento)
            + QStringLiteral("=ssegcod "));
    Nivel(c, QStringLiteral("join scat on segscatcod = scatcod "), EditSCatCod, "scatcod");
    Nivel(c, QStringLiteral("join cat on scatcatcod = catcod "), EditCatCod, "catcod");
    Nivel(c, QStringLiteral("join secp on catsecpcod = secpcod "), EditSecpCod, "secpcod");
    Nivel(c, QStringLiteral("join depp on secpdeppcod = deppcod "), EditDeppCod, "deppcod");
}

QString ValorInvalido(const QString &campo)
{
    return QStringLiteral("Valor inválido para o campo \"%1\".").arg(campo);
}

double NumeroDigitado(const TEdit *edit, const QString &campo)
{
    Decimal d;
    // The trimmed text is parsed into a Decimal and returned as a double, so very long values lose
    // the precision a double cannot hold.
    if (!kv::LeNumeroDigitado(edit->Text().trimmed(), &d))
        throw Exception(ValorInvalido(campo));
    return d.toDouble();
}

void ImprimeArquivoRave(TToolButton *botao, TDataSet *dados, const QString &arquivo, const QStringList &nomes,
                        const QStringList &valores, const ConexoesRave &conexoes)
{
    botao->SetEnabled(false);
    // Lets the disabled button repaint before a report that may take long to run.
    Application().ProcessMessages();
    try {
        // Active is tested first, so IsEmpty is asked only of an open dataset.
        if (!dados->Active() || dados->IsEmpty())
            Mensagem(QStringLiteral("Nestas condições não há o que ser impresso."), 8);
        else
            ExecutaRave(arquivo, nomes, valores, conexoes);
    } catch (...) {
        // The button is turned back on before rethrowing, so a failed report does not leave
        // printing disabled.
        botao->SetEnabled(true);
        throw;
    }
    botao->SetEnabled(true);
}

QString DataRelatorio()
{
    // The server's date and time are used, not the workstation clock, so every station prints the
    // same date.
    return DataComCidade(DataHoraServidor(), false);
}

QString MomentoArquivo()
{
    return DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"));
}

void ColunasRotuladas(TDBGrid *grade, TDataSet &dados,
                      std::initializer_list<std::pair<const char *, const char *>> colunas)
{
    // The pairs are copied into a vector because the initializer_list does not outlive this call,
    // while the AfterOpen handler needs them at every later opening.
    std::vector<std::pair<const char *, const char *>> rotulos(colunas);
    for (const auto &[campo, rotulo] : rotulos)
        grade->AddColumn(QString::fromLatin1(campo))
            ->Title()
            ->SetCaption(QString::fromUtf8(rotulo).section(u'|', 0, 0));
    // The previous AfterOpen handler is kept and called after labeling, so it already sees the
    // labels. Each further call wraps one more layer around the handler.
    auto antes = dados.AfterOpen;
    dados.AfterOpen = [rotulos, antes](TDataSet *d) {
        rotula(*d, rotulos);
        if (antes)
            antes(d);
    };
}

void RotulaCampos(TDataSet &dados, std::initializer_list<std::pair<const char *, const char *>> rotulos)
{
    // Labels only the fields the dataset has at the time of the call.
    rotula(dados, std::vector<std::pair<const char *, const char *>>(rotulos));
}

namespace {

void rotula(TDataSet &dados, const std::vector<std::pair<const char *, const char *>> &rotulos)
{
    for (const auto &[campo, rotulo] : rotulos) {
        TField *f = dados.FindField(QString::fromLatin1(campo));
        if (!f)
            continue;
        const QString texto = QString::fromUtf8(rotulo);
        // "Preço|#,##0.00" gives the label "Preço" and the format "#,##0.00". The format is
        // everything after the first bar.
        f->SetDisplayLabel(texto.section(u'|', 0, 0));
        if (texto.contains(u'|'))
            f->SetDisplayFormat(texto.section(u'|', 1));
    }
}

} // namespace

} // namespace kv
