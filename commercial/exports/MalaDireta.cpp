/*
 * Turns the mail merge filters into one parameterised customer statement, and prints address
 * labels from a dataset onto a label sheet. SqlMalaDireta appends each statement fragment together
 * with its value through parametro, so every placeholder's number is that value's index in the
 * list the caller binds in order. Typed codes pass through codigo, which refuses text that is not
 * a whole number before any statement is returned. EtiquetasMalaDireta walks the dataset once and
 * moves a caller-owned PosicaoEtiqueta across the sheet, so the caller learns where the next label
 * would go.
 */
#include "commercial/exports/MalaDireta.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/report/CanvasRave.h"

namespace kv {

namespace {

// The next parameter of the statement, with its value.
QString parametro(QVariantList &parametros, const QVariant &valor)
{
    // The value is appended before the placeholder is formed, so the placeholder's number is the
    // value's index: the first call yields ":0" and the third yields ":2".
    parametros << valor;
    return QStringLiteral(":%1").arg(parametros.size() - 1);
}

// Trims the text and reads it as a whole number, so "  42 " gives 42. Text such as "4a" throws an
// Exception whose message quotes the field's label; callers reach this only for non-blank text.
int codigo(const QString &texto, const char *campo)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("Informe um código válido em \"%1\".").arg(QString::fromUtf8(campo)));
    return valor;
}

} // namespace

QString SqlMalaDireta(const FiltrosMalaDireta &f, QVariantList &p)
{
    // The columns in the order the screen shows and exports them.
    QStringList partes{QStringLiteral(
        "select cliparcod,pardes,parfan,parrua,parbai,mundes,munufsigla,parcep,Cast((select pardes from par where "
        "clircaparcod=parcod) as varchar(254)) as vendedor,cliducomp,clidnasc,parfone,cast((select visitas_obs from "
        "visitas where visitas_cliparcod =cliparcod and visitas_data_realizacao is not null order by "
        "visitas_data_realizacao desc limit 1) as varchar(254)) as visitas_obs,(select pvvt from pv where pvcliparcod "
        "= cliparcod and  pvsta not in ('EX','NC','RJ','RE') order by pvdlanc desc limit 1) as Valor,cli_av_codigo,"
        "clircaparcod,Cast((select av_descricao from area_venda where av_codigo=cli_av_codigo) as varchar(254)) as "
        "area_venda_des,cli_cabecas_gado from cli join par on parcod = cliparcod ")};
    // A filter counts only when its text has something besides blanks, so a field of spaces adds
    // neither a condition nor a value.
    const auto com = [](const QString &texto) { return !texto.trimmed().isEmpty(); };
    if (com(f.vendedorAlternativo))
        partes << QStringLiteral("join clirca on cliparcod=clircacliparcod and clircarcaparcod = ")
                      + parametro(p, codigo(f.vendedorAlternativo, "Vendedor (Alternativo)"));
    // The day, month and seller conditions have no where of their own. They extend the on clause
    // of whichever join precedes them: the clirca join when a representative was given, otherwise
    // the par join.
    if (com(f.dia))
        partes << QStringLiteral(" and (Extract(Day from clidnasc)=") + parametro(p, codigo(f.dia, "Dia"))
                      + QStringLiteral(") ");
    // Month 0, the blank entry of the month list, and any value outside 1 to 12 leave the birth
    // month free.
    if (f.mes >= 1 && f.mes <= 12)
        partes << QStringLiteral(" and (Extract(Month from clidnasc)=") + parametro(p, f.mes) + QStringLiteral(")");
    if (com(f.vendedor))
        partes << QStringLiteral("and clircaparcod = ") + parametro(p, codigo(f.vendedor, "Vendedor"));
    // The municipality join is always present. Its optional code and state tests come before the
    // link that chooses the delivery municipality (climuncodent) or the registration one
    // (parmuncod).
    QString municipio = QStringLiteral("join mun on ");
    if (com(f.municipio))
        municipio +=
            QStringLiteral("muncod = ") + parametro(p, codigo(f.municipio, "Município")) + QStringLiteral(" and ");
    if (com(f.uf))
        municipio += QStringLiteral("munufsigla = ") + parametro(p, f.uf.trimmed()) + QStringLiteral(" and ");
    municipio += f.enderecoEntrega ? QStringLiteral("muncod = climuncodent ") : QStringLiteral("muncod = parmuncod ");
    partes << municipio;
    // From here on, plain "and" conditions belong to the mun join's on clause, while localidade
    // and ramo each open a join of their own carrying their code.
    if (com(f.cliente))
        partes << QStringLiteral(" and cliparcod = ") + parametro(p, codigo(f.cliente, "Cliente"));
    if (com(f.areaVenda))
        partes << QStringLiteral("and cli_av_codigo = ") + parametro(p, codigo(f.areaVenda, "Área de Venda"));
    if (com(f.grupo))
        partes << QStringLiteral("and cli_cg_codigo = ") + parametro(p, codigo(f.grupo, "Grupo"));
    if (com(f.localidade))
        partes << QStringLiteral(" join loc on cliloccod = loccod and cliloccod = ")
                      + parametro(p, codigo(f.localidade, "Localidade"));
    if (com(f.ramo))
        partes << QStringLiteral(" join ra on cliracod = racod and cliracod = ") + parametro(p, codigo(f.ramo, "Ramo de Atividade"));
    if (!f.qualquerData) {
        // The values are numbered in the order the statement names them.
        const QString de = parametro(p, f.de.toString(Qt::ISODate));
        const QString ate = parametro(p, f.ate.toString(Qt::ISODate));
        // Both bounds go as ISO text (year-month-day) and are cast to date inside the statement;
        // between includes both ends.
        partes << QStringLiteral("and (cliducomp between cast(") + de + QStringLiteral(" as date) and cast(") + ate
                      + QStringLiteral(" as date)) ");
    }
    static const char *const colunas[] = {"cliparcod", "pardes", "cliducomp", "mundes", "munufsigla"};
    // ordem indexes colunas in the same order as the screen's sort list. An index outside 0 to 4,
    // such as -1 from an unselected list, falls back to cliparcod.
    partes << QStringLiteral(" order by ") + QLatin1String(colunas[f.ordem >= 0 && f.ordem < 5 ? f.ordem : 0])
                  + (f.decrescente ? QStringLiteral(" desc") : QString());
    // The fragments are joined with single spaces, which keeps fragments that begin with "and"
    // apart from the text before them.
    return partes.join(QLatin1Char(' '));
}

std::vector<PaginaRel> EtiquetasMalaDireta(TDataSet &clientes, const FolhaEtiquetas &folha, PosicaoEtiqueta &posicao)
{
    // The canvas is built for this sheet and owned here; only its pages leave the function.
    const std::unique_ptr<CanvasRave> pintura = CanvasDaFolha(folha);
    CanvasRave &canvas = *pintura;
    // A sheet without rows or columns returns the canvas's pages before any label is drawn, and
    // posicao is left as given.
    if (folha.linhasFolha <= 0 || folha.colunasFolha <= 0)
        return canvas.Paginas();
    const double altura = canvas.LineHeight();
    const auto campo = [&](const char *nome) { return clientes.FieldByName(QString::fromLatin1(nome))->AsString(); };
    // The page break waits until another customer arrives, so a run that ends on the sheet's last
    // label adds no blank page.
    bool paginaCheia = false;
    for (clientes.First(); !clientes.Eof(); clientes.Next()) {
        if (paginaCheia) {
            canvas.NewPage();
            paginaCheia = false;
        }
        const QStringList linhas{campo("pardes"), campo("parfan"), campo("parrua"), campo("parbai"),
                                 campo("mundes") + QLatin1Char('-') + campo("munufsigla") + QLatin1Char(' ')
                                     + campo("parcep")};
        // Line n of the label is drawn altura * n below the label's top, at the column's x.
        for (int n = 0; n < linhas.size(); ++n)
            canvas.PrintLeft(folha.X(posicao.coluna), folha.Y(posicao.linha) + altura * n,
                             Alinha(linhas[n], folha.caracteres, QStringLiteral("e"), true));
        // Example: a sheet of 2 rows by 3 columns, started at (0,0), with four customers prints at
        // (0,0), (0,1), (0,2) and (1,0), leaving posicao at (1,1). The dataset is left at Eof.
        if (++posicao.coluna >= folha.colunasFolha) {
            posicao.coluna = 0;
            if (++posicao.linha >= folha.linhasFolha) {
                posicao.linha = 0;
                // A sheet of one label keeps every label on its one position.
                paginaCheia = folha.linhasFolha * folha.colunasFolha > 1;
            }
        }
    }
    return canvas.Paginas();
}

} // namespace kv
