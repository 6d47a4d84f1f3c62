/*
 * Builds the producer screens' edits with a fixed layout: caption at y, edit 16 pixels below. Also
 * picks a supplier's entry CFOP origin, builds the SQL that lists entry CFOPs of that origin, and
 * sets up queries with cached updates.
 */
#include "purchasing/producer/ControlesProdutor.h"

#include "core/SqlHelpers.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/Graphics.h"
#include "purchasing/entry/ConsultasEntrada.h"
#include "registers/ControlesCadastro.h"
#include "registers/RotinasCadastros.h"

namespace kv {

TEdit *EditSimplesProdutor(QWidget *pai, const char *nome, int x, int y, int largura, bool somenteLeitura)
{
    TEdit *e = EditSimples(pai, nome, x, y, largura, somenteLeitura);
    // Only read-only edits are greyed and taken out of the tab order; editable ones keep the
    // settings EditSimples gave them.
    if (somenteLeitura) {
        e->SetTabStop(false);
        e->SetColor(clBtnFace);
    }
    return e;
}

TEdit *EditRotulado(QWidget *pai, const char *nome, const char *titulo, int x, int y, int largura)
{
    RotuloEm(pai, titulo, x, y);
    return EditSimplesProdutor(pai, nome, x, y + 16, largura);
}

TDBEdit *EditDoCampoRotulado(QWidget *pai, TDataSource *fonte, const char *nome, const char *coluna,
                             const char *titulo, int x, int y, int largura)
{
    RotuloEm(pai, titulo, x, y);
    return EditDoCampo(pai, fonte, nome, coluna, x, y + 16, largura);
}

QChar OrigemCFOPFornecedor(int fornecedor, int empresa, bool exterior)
{
    // Where the screen offers no foreign origin, a supplier without a state
    // counts as one of another state.
    const QChar origem = OrigemCFOPEntrada(fornecedor, empresa);
    // Only 'F' is changed, and only when exterior is false; 'E' and 'I' pass through unchanged.
    return origem == QLatin1Char('F') && !exterior ? QLatin1Char('I') : origem;
}

QString SQLCFOPEntrada(quint8 tipo, QChar origem)
{
    const QString o = QString(origem);
    // The origin letter goes inside quotes in the SQL text. Tipo 1 checks the single code bound to
    // :0. Any other tipo matches codes as text with like on :0, adds the descriptions and orders
    // by code.
    return tipo == 1 ? QStringLiteral("select cfopcod as Código from cfop where cfopcod = :0 and cfopnat='E' and "
                                      "cfoporig='")
                           + o + QLatin1Char('\'')
                     : QStringLiteral("select cfopcod as Código,cast(cfopdes as varchar(200)) as Descrição from cfop "
                                      "where cast(cfopcod as varchar(254)) like :0 and cfopnat='E' and cfoporig='")
                           + o + QStringLiteral("' order by cfopcod");
}

void PreparaConsultaCache(TQuery &q, const char *nome, const QString &sql, TUpdateSQL &us, const char *tabela,
                          const char *colunas, const char *chaves)
{
    const auto lista = [](const char *texto) {
        // Empty parts are skipped, so repeated blanks in colunas or chaves add no empty column
        // names.
        return QString::fromLatin1(texto).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };
    q.SetName(QString::fromLatin1(nome));
    q.SetDatabase(vuzov);
    q.SQL.SetText(sql);
    // The update object us is attached before DefineAtualizacao fills its statements for tabela.
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    DefineAtualizacao(us, QString::fromLatin1(tabela), lista(colunas), lista(chaves));
}

} // namespace kv
