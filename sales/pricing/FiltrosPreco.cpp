/*
 * Helpers the price-table print screens use to build their controls at fixed positions and to read
 * back their code filters. A filter is a label, a code edit, a button and a read-only description
 * box. CriaFiltroCodigo binds them to a TCriadorLookup fed by a TProvedorSQL, which ProvedorFixo
 * builds from two fixed statements. All reading goes through CodigosDoCampo, which CodigoDoFiltro,
 * CodigosDoFiltro and FiltrosLegiveis call, so the handling of typed text and of "VÁRIOS" sits in
 * one place. The remaining helpers build the title bar, the result grid and its columns, the
 * export, 'S'/'N' check boxes, radio groups and a SQL join text.
 */
#include "sales/pricing/FiltrosPreco.h"

#include "core/ExportaDados.h"
#include "core/RotinasNumero.h"
#include "core/RotinasDesktop.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "core/ValidarCampo.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QDir>
#include <QRegularExpression>
#include <QStringList>

namespace kv {

// Fixed columns: label at x 8 (3 lower to line up with the text), code at 120, button at 194,
// description at 222. With nome "Livro", the controls are named EditLivro, bbLivro and
// EditLivroDes.
FiltroCodigo CriaCamposFiltro(QWidget *pai, const QString &nome, const QString &rotulo, int y)
{
    FiltroCodigo f;
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(8, y + 3, 110, 16);
    f.codigo = new TEdit(pai);
    f.codigo->SetName(QStringLiteral("Edit") + nome);
    f.codigo->SetBounds(120, y, 70, 22);
    f.botao = new TBitBtn(pai);
    f.botao->SetName(QStringLiteral("bb") + nome);
    f.botao->SetBounds(194, y, 24, 22);
    f.descricao = new TEdit(pai);
    f.descricao->SetName(QStringLiteral("Edit") + nome + QStringLiteral("Des"));
    f.descricao->SetBounds(222, y, 300, 22);
    // The box is read-only on screen; CodigosDoCampo reads it as the list of codes when the code
    // field says "VÁRIOS".
    f.descricao->SetReadOnly(true);
    // Kept so that refusals can name the field.
    f.rotulo = rotulo;
    return f;
}

FiltroCodigo CriaFiltroCodigo(QWidget *pai, const QString &nome, const QString &rotulo, int y,
                              TProvedorSQL provedor, bool multiplo)
{
    FiltroCodigo f = CriaCamposFiltro(pai, nome, rotulo, y);
    // The lookup ties the code edit, the description and the button together; the returned filter
    // keeps no pointer to it.
    auto *lookup = new TCriadorLookup(f.codigo, {f.descricao}, f.botao, std::move(provedor));
    // Whether the button may choose several rows.
    lookup->MultiSelecao = multiplo;
    lookup->Rotulo = rotulo;
    return f;
}

TLabel *RotuloEm(QWidget *pai, const QString &texto, int x, int y, int largura)
{
    auto *l = new TLabel(pai, texto);
    l->SetBounds(x, y, largura, 16);
    return l;
}

TProvedorSQL ProvedorFixo(const QString &porCodigo, const QString &busca)
{
    // Kind 1 asks for the by-code statement and kind 2 for the search; any other kind leaves sql
    // as it was.
    return [porCodigo, busca](QObject *, quint8 tipo, QString &sql) {
        if (tipo == 1)
            sql = porCodigo;
        else if (tipo == 2)
            sql = busca;
    };
}

TProvedorSQL ProvedorLivro()
{
    return ProvedorFixo(QStringLiteral("select lpdes from lp where lpcod=:0 order by lpdes"),
                        QStringLiteral("select lpcod,lpdes as Descrição from lp where lpdes like :0 order by lpdes"));
}

TProvedorSQL ProvedorFornecedor()
{
    return ProvedorFixo(QStringLiteral("Select pardes from par join forn on parcod = :0 and parcod = forparcod Order By "
                                       "pardes"),
                        QStringLiteral("Select parcod,pardes as Descrição,parcnpjcpf as CNPJ from par join forn on "
                                       "pardes like :0 and parcod = forparcod Order By pardes"));
}

TToolBar *CriaTituloEBarra(QWidget *pai, const QString &titulo, TPanel *&painel)
{
    // The panel is handed back through the reference, so the caller receives both controls.
    painel = new TPanel(pai, titulo);
    painel->SetName(QStringLiteral("PanelTitulo"));
    painel->SetAlign(alTop);
    painel->SetHeight(30);
    auto *barra = new TToolBar(pai);
    barra->SetName(QStringLiteral("ToolBar2"));
    barra->SetAlign(alTop);
    barra->SetShowCaptions(true);
    return barra;
}

TDBGrid *CriaGradeConsulta(QWidget *pai, TQuery &consulta, TDataSource &fonte)
{
    // The grid points at fonte and fonte at consulta, so the caller's query and source must
    // outlive the grid.
    consulta.SetName(QStringLiteral("Query1"));
    consulta.SetDatabase(vuzov);
    fonte.SetDataSet(&consulta);
    auto *grade = new TDBGrid(pai);
    grade->SetName(QStringLiteral("DBGrid1"));
    grade->SetAlign(alClient);
    grade->SetReadOnly(true);
    grade->SetDataSource(&fonte);
    return grade;
}

void AdicionaColunas(TDBGrid *grade, std::initializer_list<TituloColuna> colunas)
{
    for (const TituloColuna &t : colunas) {
        // Field names are read as Latin-1 and titles as UTF-8, so titles may carry accents.
        TColumn *c = grade->AddColumn(QString::fromLatin1(t.campo));
        c->Title()->SetCaption(QString::fromUtf8(t.texto));
        c->SetWidth(t.largura);
    }
}

void ExportaLista(TQuery &consulta, const QString &nome)
{
    // The stamp has no slashes or colons, so it can be part of a file name; it takes the server's
    // clock, not the local one.
    const QString instante = DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy HHmmss"));
    ExportaDados(&consulta, QDir(PastaDesktop()).filePath(nome + instante));
}

TDBCheckBox *MarcaSimNao(QWidget *pai, TDataSource *fonte, const char *nome, const char *campo, const QString &texto,
                         int x, int y, int largura)
{
    auto *c = new TDBCheckBox(pai, texto);
    c->SetName(QString::fromLatin1(nome));
    c->SetDataSource(fonte);
    c->SetDataField(QString::fromLatin1(campo));
    // The field stores 'S' when checked and 'N' when not.
    c->SetValueChecked(QStringLiteral("S"));
    c->SetValueUnchecked(QStringLiteral("N"));
    c->SetBounds(x, y, largura, 20);
    return c;
}

int CodigoDoFiltro(const FiltroCodigo &filtro)
{
    // "VÁRIOS" in the code field is no one code: 0, as an empty field. Codes
    // typed as a list ("1,2") are no one code either: refused as a text that
    // is no number, never read as the first of them; so is a code beyond
    // the whole numbers a code can be.
    const QList<qlonglong> codigos = CodigosDoCampo(filtro.codigo->Text(), QString(), filtro.rotulo);
    // An empty field, or "VÁRIOS" (read here with no description), means no code.
    if (codigos.isEmpty())
        return 0;
    // The cast check refuses codes outside int, e.g. 3000000000.
    if (codigos.size() > 1 || codigos.first() != int(codigos.first()))
        throw EValorInvalido(filtro.rotulo.isEmpty() ? QStringLiteral("Valor inválido: \"") +
                                                           filtro.codigo->Text().trimmed() + QStringLiteral("\".")
                                                     : ValorInvalidoCampo(filtro.rotulo));
    return int(codigos.first());
}

bool FiltrosLegiveis(std::initializer_list<const FiltroCodigo *> filtros, bool umCodigo)
{
    // Stops at the first filter that fails, so only one warning is shown. Exceptions other than
    // EValorInvalido pass through.
    for (const FiltroCodigo *f : filtros) {
        try {
            if (umCodigo)
                CodigoDoFiltro(*f);
            else
                CodigosDoCampo(f->codigo->Text(), QString(), f->rotulo);
        } catch (const EValorInvalido &e) {
            TratarExcecaoEdit(TExcecaoEdit(e.Message(), f->codigo, true));
            return false;
        }
    }
    return true;
}

QString CodigosDoFiltro(const FiltroCodigo &filtro)
{
    // The list reaches report statements: only whole numbers pass.
    QStringList codigos;
    // Each code is rewritten with QString::number, so " 1, 2" becomes "1,2", and an empty field
    // yields "".
    for (qlonglong n : CodigosDoCampo(filtro.codigo->Text(), filtro.descricao->Text(), filtro.rotulo))
        codigos << QString::number(n);
    return codigos.join(QLatin1Char(','));
}

QList<qlonglong> CodigosDoCampo(const QString &codigo, const QString &descricao, const QString &rotulo)
{
    // Trimmed before comparing, so " VÁRIOS " also counts as several.
    const QString texto = codigo.trimmed();
    const bool varios = texto == QStringLiteral("VÁRIOS");
    // The codes typed (one, or several separated by ","): each a whole
    // number or the whole text refused. The list of several comes from the
    // search and holds codes only.
    if (!varios && !texto.isEmpty()) {
        QList<qlonglong> digitados;
        // Empty parts are skipped, so "1,,2" gives [1, 2] and "," alone gives an empty list; "1,
        // x" refuses the whole text.
        for (const QString &parte : texto.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            bool ok = false;
            const qlonglong n = parte.trimmed().toLongLong(&ok);
            if (!ok)
                throw EValorInvalido(rotulo.isEmpty()
                                         ? QStringLiteral("Valor inválido: \"") + texto + QStringLiteral("\".")
                                         : ValorInvalidoCampo(rotulo));
            digitados << n;
        }
        return digitados;
    }
    // Past the typed branch, texto is empty unless it was "VÁRIOS", so only the description can
    // supply codes. There, parts that are not numbers are dropped silently: "1,abc,3" gives [1,
    // 3].
    const QString lista = varios ? descricao : texto;
    QList<qlonglong> codigos;
    for (const QString &parte : lista.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qlonglong n = parte.trimmed().toLongLong(&ok);
        if (ok)
            codigos << n;
    }
    return codigos;
}

QString JuncaoLivrosDosClientes(const QString &rca, const QString &grupo)
{
    // With neither filter, no join is added and every book remains.
    if (rca.isEmpty() && grupo.isEmpty())
        return {};
    // Lists the distinct books of customers whose party is active ('A'). The inner joins also drop
    // customers with no matching mun, ra or loc row.
    QString s = QStringLiteral(" join (select distinct clilplpcod as clircalpcod from clilp"
                               " join cli on cliparcod = clilpcliparcod"
                               " join par on parcod = cliparcod and parsit='A'"
                               " join mun on muncod = parmuncod"
                               " join ra on ra.racod = cliracod"
                               " join loc on loccod = cliloccod");
    if (!grupo.isEmpty())
        s += QStringLiteral("  join cliente_grupo on cg_codigo = cli_cg_codigo and cg_codigo = ") + grupo;
    s += QStringLiteral(" where clilplpcod > 0");
    // The representative's own customers and those linked to him.
    if (!rca.isEmpty())
        s += QStringLiteral(" and (clircaparcod = ") + rca
             + QStringLiteral(" or cliparcod in (select clircacliparcod from clirca where clircarcaparcod = ") + rca
             + QStringLiteral("))");
    // The subquery is joined on lpcod, so the outer statement must expose that column. The
    // trailing space lets more text follow.
    return s + QStringLiteral(") clirca on clirca.clircalpcod = lpcod ");
}

TRadioGroup *CriaOpcoes(QWidget *pai, const char *nome, const QString &titulo, const QStringList &itens, int x, int y,
                        int largura, int altura)
{
    auto *r = new TRadioGroup(pai, titulo);
    r->SetName(QString::fromLatin1(nome));
    r->SetItems(itens);
    // The first item starts chosen.
    r->SetItemIndex(0);
    r->SetBounds(x, y, largura, altura);
    return r;
}

} // namespace kv
