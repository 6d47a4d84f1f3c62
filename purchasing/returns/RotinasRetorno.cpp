#include "purchasing/returns/RotinasRetorno.h"

#include "core/SqlHelpers.h"
#include "platform/db/TDatabase.h"
#include "platform/ui/StdCtrls.h"

namespace kv {

TEdit *EditRotulado(QWidget *pai, const QString &rotulo, int x, int y, int largura, bool leitura)
{
    auto *l = new TLabel(pai, rotulo);
    l->SetBounds(x, y, largura, 16);
    auto *e = new TEdit(pai);
    e->SetBounds(x, y + 16, largura, 24);
    e->SetReadOnly(leitura);
    return e;
}

void GravaNaTransacao(const std::function<void()> &grava)
{
    TDatabase *db = vuzov;
    const bool propria = !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        grava();
        if (propria)
            db->Commit();
    } catch (...) {
        if (propria && db->InTransaction())
            db->Rollback();
        throw;
    }
}

void InsereLinha(const QString &tabela, const QStringList &colunas, const QVariantList &valores)
{
    QStringList marcas;
    for (int i = 0; i < colunas.size(); ++i)
        marcas << QLatin1Char(':') + QString::number(i);
    ExecutaSQL(QStringLiteral("insert into %1 (%2) values (%3)")
                   .arg(tabela, colunas.join(QLatin1Char(',')), marcas.join(QLatin1Char(','))),
               valores);
}

} // namespace kv
