/*
 * Builds two screens for the same customers-without-sales report from one shared table of fourteen
 * filters. The local screen declares each filter through the TFormRelFiltro helpers and maps the
 * edits to report parameters in Parametros. The web screen lays out its own labels and code
 * controls in two group boxes. In FormCreate it gives each code edit a TCriadorLookup that asks
 * RetornaSQL for its statements. On generate it checks every code before sending them to the web
 * service. Level filters (Secp, Cat, SCat) get their statements from the level above through
 * kNiveisSemVenda, and the others through lookupSemVenda; both screens send the codes in
 * kParametrosSemVenda order.
 */
#include "reports/TFormRelClienteSemVenda.h"

#include "core/TCriadorLookup.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidarCampo.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "reports/TRelatorioWebBrowser.h"

TFormRelClienteSemVenda *FormRelClienteSemVenda = nullptr;
TFormRelCliSemVen *FormRelCliSemVen = nullptr;

namespace {

// A macro ignores the namespace, so S stays defined through the end of the file, where both
// screens use it.
#define S QStringLiteral

// The fourteen filters both screens share, in the groups they are shown in.
struct FiltroSemVenda {
    // The filter name that control names are built from: "Edit" plus it for the code and "bb" plus
    // it for the button, e.g. EditSup and bbSup.
    const char *filtro;
    // Shown as the field's label and used in error messages; it is read as UTF-8.
    const char *rotulo;
    // On the web screen this bool indexes the two group boxes: false (0) is the customer selection
    // box and true (1) is the sales restriction box.
    bool restricao; // sales restriction, else customer selection
    // Only the local screen reads this, choosing Multi or Nenhuma for the lookup; the web screen
    // ignores it.
    bool multi;     // several codes on the local screen
};

// The order is the display order. Six entries are false and eight are true, which is why the web
// screen sizes its boxes for 6 and 8 rows. Depp comes before Secp, Cat and SCat, so each level's
// superior is declared first.
const FiltroSemVenda kFiltrosSemVenda[] = {
    {"Sup", "Supervisor", false, true},    {"CR", "Cat. Vendedor", false, true},
    {"AV", "Área de Venda", false, true},  {"GrupoCli", "Grupo Cliente", false, true},
    {"Loc", "Localidade", false, true},    {"Rca", "Vendedor", false, true},
    {"Emp", "Empresa", true, true},        {"Forn", "Fornecedor", true, true},
    {"Depp", "Departamento", true, false}, {"Secp", "Seção", true, false},
    {"Cat", "Cat. Produto", true, false},  {"SCat", "SubCategoria", true, false},
    {"Marca", "Marca", true, false},       {"Fam", "Família", true, false},
};

// Each level's code edit and the edit of the level just above it.
const std::pair<const char *, const char *> kNiveisSemVenda[] = {{"Secp", "Depp"}, {"Cat", "Secp"}, {"SCat", "Cat"}};

// Anything other than Secp or Cat gives Subcategoria. Callers only reach this after superiorDe
// returned non-null, so the input is always one of the three levels.
NivelDepartamento nivelSemVenda(const QString &filtro)
{
    return filtro == QLatin1String("Secp")  ? NivelDepartamento::Secao
           : filtro == QLatin1String("Cat") ? NivelDepartamento::Categoria
                                            : NivelDepartamento::Subcategoria;
}

// The statements of a filter that does not depend on another; the supplier
// differs between the screens.
SQLLookup lookupSemVenda(const QString &filtro, bool web)
{
    // The filters are checked one by one by name. Secp, Cat and SCat have no entry here, because
    // their statements depend on the level above.
    if (filtro == QLatin1String("Emp"))
        return LookupEmpresa();
    if (filtro == QLatin1String("Sup"))
        return LookupSupervisorAtivo();
    if (filtro == QLatin1String("CR"))
        return LookupCategoriaVendedor();
    // Only active parties (parsit = 'A') are found. The by-code statement returns the description,
    // and the search returns code and description matched with like and sorted by description.
    if (filtro == QLatin1String("Rca"))
        return {S("select pardes from rca      join par on rcaparcod = parcod                  and parsit='A' where "
                  "parcod=:0"),
                S("select parcod as Codigo,pardes as Descricao from rca      join par on rcaparcod=parcod           "
                  "       and parsit='A' where pardes like :0 order by pardes")};
    if (filtro == QLatin1String("AV"))
        return LookupAreaVenda();
    if (filtro == QLatin1String("GrupoCli"))
        return {S("select cg_descricao from cliente_grupo where cg_codigo=:0"),
                S("select cg_codigo as Codigo,cg_descricao as Descrição from cliente_grupo where cg_descricao like :0 "
                  "order by cg_descricao")};
    if (filtro == QLatin1String("Loc"))
        return LookupLocalidadeTitulada();
    // The web screen searches suppliers through LookupFornecedorProduto and the local screen
    // through LookupFornecedor.
    if (filtro == QLatin1String("Forn"))
        return web ? LookupFornecedorProduto() : LookupFornecedor();
    if (filtro == QLatin1String("Depp"))
        return {S("select deppdes from depp where deppcod = :0 order by deppdes"),
                S("select deppcod as Codigo        ,deppdes as Descrição from depp where deppdes like :0 order by "
                  "deppdes")};
    if (filtro == QLatin1String("Marca"))
        return LookupMarcaTitulada();
    if (filtro == QLatin1String("Fam"))
        return LookupFamiliaProdutos();
    // Level filters and unknown names get an empty SQLLookup, so both of its statements are empty.
    return {};
}

// Gives the superior's filter name for the three levels and null for every other filter, e.g.
// "Cat" gives "Secp" and "Depp" gives null. Both screens use the null to tell level filters apart.
const char *superiorDe(const QString &filtro)
{
    for (const auto &[nivel, superior] : kNiveisSemVenda)
        if (filtro == QLatin1String(nivel))
            return superior;
    return nullptr;
}

// The report's order of the fourteen codes: parameter, filter.
const std::pair<const char *, const char *> kParametrosSemVenda[] = {
    {"P_EMP", "Emp"},   {"P_SUP", "Sup"},           {"P_RCA", "Rca"}, {"P_CATRCA", "CR"}, {"P_FORN", "Forn"},
    {"P_DEPP", "Depp"}, {"P_SECP", "Secp"},         {"P_CAT", "Cat"}, {"P_SCAT", "SCat"}, {"P_MARCA", "Marca"},
    {"P_FAM", "Fam"},   {"P_GRUPOCLI", "GrupoCli"}, {"P_LOC", "Loc"}, {"P_AV", "AV"}};

// Turns a filter name into its label for error messages, e.g. "GrupoCli" gives "Grupo Cliente". An
// unknown name comes back as itself.
QString rotuloSemVenda(const char *filtro)
{
    for (const FiltroSemVenda &f : kFiltrosSemVenda)
        if (qstrcmp(f.filtro, filtro) == 0)
            return QString::fromUtf8(f.rotulo);
    return QString::fromLatin1(filtro);
}

} // namespace

// --- local viewer -------------------------------------------------------

TFormRelClienteSemVenda::TFormRelClienteSemVenda(QWidget *parent)
    : TFormRelFiltro(S("FormRelClienteSemVenda"), S("Relatório Cliente Sem Venda"),
                     S("RELATÓRIO CLIENTE SEM VENDA [v24.09.09.1]"), parent)
{
    // Declares the filters in table order. Levels are declared with their superior's name, and the
    // rest with the local screen's statements and several codes where the table allows them.
    for (const FiltroSemVenda &f : kFiltrosSemVenda) {
        const QString filtro = QString::fromLatin1(f.filtro);
        if (const char *superior = superiorDe(filtro))
            LookupNivel(filtro, QString::fromUtf8(f.rotulo), nivelSemVenda(filtro), QString::fromLatin1(superior));
        else
            Lookup(filtro, QString::fromUtf8(f.rotulo), lookupSemVenda(filtro, false), f.multi ? Multi : Nenhuma);
        // The button is found by the name its declaration gave it, "bb" plus the filter.
        Controle<TBitBtn>(S("bb") + filtro)->SetHint(S("Listagem de Produtos"));
    }
    // This runs after the loop, once the Rca filter has been declared.
    RestringeRepresentante(S("Rca"));
    Combo(S("cbAtraso"), S("Clientes em atraso"), {S("Todos"), S("Com atraso"), S("Sem atraso")});
    // The default of 1 day goes to the report as P_DIAS.
    Texto(S("EditDias"), S("Sem vendas Acima de:"))->SetText(S("1"));
    // Sent with one added to the index: Crescente is 1, Decrescente 2 and Cód.Cliente 3.
    Combo(S("cbOrdem"), S("Ordenação"), {S("Crescente"), S("Decrescente"), S("Cód.Cliente")});
    Combo(S("cbCliBloq"), S("Cliente Bloqueado"), {S("Todos"), S("Sim"), S("Não")});
}

void TFormRelClienteSemVenda::Parametros(ParametrosRelatorio &p)
{
    // Each code as a whole number: several codes ("VÁRIOS") go as 0.
    for (const auto &[parametro, filtro] : kParametrosSemVenda)
        p.Numero(QString::fromLatin1(parametro), S("Edit") + QLatin1String(filtro));
    p.Numero(S("P_DIAS"), S("EditDias"))
        .Indice(S("P_ATRASO"), S("cbAtraso"))
        .Indice(S("P_CLIBLOQ"), S("cbCliBloq"))
        .Indice(S("P_ORDEM"), S("cbOrdem"), 1);
}

// --- web service --------------------------------------------------------

TFormRelCliSemVen::TFormRelCliSemVen(QWidget *parent) : TFormBaseRelJasper(parent)
{
    SetName(S("FormRelCliSemVen"));
    SetCaption(S("Cliente Sem Vendas [v15.07.01.01]"));
    // The two boxes are indexed by the table's restricao flag.
    TGroupBox *grupos[2] = {new TGroupBox(Panel2, S("Parâmetros para Seleção de Cliente")),
                            new TGroupBox(Panel2, S("Parâmentros para Restrição de Venda"))};
    // The height is 8 plus 24 per row plus 8: the selection box holds 6 rows (168), and the
    // restriction box holds 8 rows (208) and starts 8 below the first, at 8 + 168 + 8 = 184.
    grupos[0]->SetBounds(8, 8, 560, 8 + 24 * 6 + 8);
    grupos[1]->SetBounds(8, grupos[0]->y() + grupos[0]->height() + 8, 560, 8 + 24 * 8 + 8);
    // The next row's top in each box. Each filter adds 24, so the sixth selection filter sits at
    // 20 + 5 × 24 = 140.
    int linha[2] = {20, 20};
    for (const FiltroSemVenda &f : kFiltrosSemVenda) {
        TGroupBox *grupo = grupos[f.restricao];
        // This is a reference, so the += 24 below moves the counter of the box this filter went
        // into.
        int &y = linha[f.restricao];
        const QString filtro = QString::fromLatin1(f.filtro);
        auto *rotulo = new TLabel(grupo, QString::fromUtf8(f.rotulo));
        rotulo->SetBounds(8, y + 3, 120, 17);
        // The code controls start at x 130, past the 120-wide label at x 8. The label's extra 3
        // pixels line its text up with the edit.
        const ControlesCodigo controles = CriaControlesCodigo(grupo, filtro, 130, y);
        controles.botao->SetHint(S("Listagem de Produtos"));
        // The lookup stays null until FormCreate creates it.
        Filtro c{filtro, controles.codigo, controles.descricao, controles.botao};
        m_filtros.push_back(c);
        y += 24;
    }
    // With the bounds set above, the restriction box ends at 184 + 208 = 392. The label goes at
    // 403 and the combo at 400.
    auto *rotuloDias = new TLabel(Panel2, S("Dias Sem Venda"));
    rotuloDias->SetBounds(16, grupos[1]->y() + grupos[1]->height() + 11, 120, 17);
    cbDiasSemVenda = new TComboBox(Panel2);
    cbDiasSemVenda->SetName(S("cbDiasSemVenda"));
    cbDiasSemVenda->SetStyle(csDropDownList);
    // "30" is the only choice, and its text goes as P_DIA.
    cbDiasSemVenda->SetItems({S("30")});
    cbDiasSemVenda->SetItemIndex(0);
    cbDiasSemVenda->SetBounds(138, grupos[1]->y() + grupos[1]->height() + 8, 80, 21);

    // The lookups are created when OnCreate fires, not in the constructor.
    OnCreate = [this](TObject *s) { FormCreate(s); };
}

void TFormRelCliSemVen::FormCreate(TObject *Sender)
{
    // The base form's creation runs first.
    TFormBaseRelJasper::FormCreate(Sender);
    // Every lookup shares this one provider. RetornaSQL tells the filters apart by the sending
    // edit.
    const TProvedorSQL provedor = [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQL(s, tipo, sql); };
    // The lookups must exist before the dependents below are set, because LookupDe returns null
    // until then. The dependents are Depp to EditSecp, Secp to EditCat and Cat to EditSCat.
    for (Filtro &f : m_filtros)
        f.lookup = new TCriadorLookup(f.codigo, {f.descricao}, f.botao, provedor);
    // Changing a level clears the levels below it.
    for (const auto &[nivel, superior] : kNiveisSemVenda)
        LookupDe(QString::fromLatin1(superior))
            ->DefinirDependentes({findChild<TEdit *>(S("Edit") + QLatin1String(nivel))});
    // The representative's edit and button are found by the names the constructor built, EditRca
    // and bbRca.
    FixaRepresentanteDoUsuario(findChild<TEdit *>(S("EditRca")), findChild<TBitBtn *>(S("bbRca")));
}

void TFormRelCliSemVen::RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const
{
    // The filter is matched by its code edit. An unknown sender leaves sql unchanged.
    for (const Filtro &f : m_filtros) {
        if (f.codigo != Sender)
            continue;
        SQLLookup l;
        // A level's statements are built from the superior's code as typed at the moment of the
        // request, so a section search follows the department entered then.
        if (const char *superior = superiorDe(f.filtro))
            l = LookupNivelPorSuperior(nivelSemVenda(f.filtro),
                                       findChild<TEdit *>(S("Edit") + QLatin1String(superior))->Text());
        else
            l = lookupSemVenda(f.filtro, true);
        // Tipo 1 asks for the by-code statement and 2 for the search. Any other value leaves sql
        // as it was.
        if (tipo == 1)
            sql = l.porCodigo;
        else if (tipo == 2)
            sql = l.busca;
        return;
    }
}

// Returns the first filter with that name, or null when there is none or before FormCreate has
// run.
TCriadorLookup *TFormRelCliSemVen::LookupDe(const QString &filtro) const
{
    for (const Filtro &f : m_filtros)
        if (f.filtro == filtro)
            return f.lookup;
    return nullptr;
}

void TFormRelCliSemVen::tbGerarClick(TObject *Sender)
{
    // Every code is read before the page turns: a code that is no whole
    // number is refused naming its field, never sent as 0 ("all").
    QList<std::pair<QString, int>> codigos;
    // When InteiroDoControle gives no value, that code goes as 0. The first code that is not a
    // whole number throws and stops the loop.
    try {
        for (const auto &[parametro, filtro] : kParametrosSemVenda)
            codigos.append({QString::fromLatin1(parametro),
                            kv::InteiroDoControle(findChild<TEdit *>(S("Edit") + QLatin1String(filtro)),
                                                  rotuloSemVenda(filtro))
                                .value_or(0)});
    } catch (const TExcecaoEdit &e) {
        // Returning here means neither the base click nor the report runs.
        TratarExcecaoEdit(e);
        return;
    }
    // This is reached only once all fourteen codes have passed, and they are then sent in the
    // table's order.
    TFormBaseRelJasper::tbGerarClick(Sender);
    TRelatorioWebBrowser relatorio(S("kv_cliente_sem_venda"));
    for (const auto &[parametro, codigo] : std::as_const(codigos))
        relatorio.AdicionaParametroInteiro(parametro, codigo);
    // The combo's text, e.g. "30", is sent as text under P_DIA, unlike the local screen's number
    // P_DIAS.
    relatorio.AdicionaParametro(S("P_DIA"), cbDiasSemVenda->Text());
    relatorio.Exibir(WebBrowser1, FormatoSaida());
}
