#pragma once
// The pair of cached-update datasets of one title and its live instalments
// that the receivable entry screen and the services making titles edit: new
// titles are numbered from the company's own sequence, the instalments are
// checked against the title (at least one, numbered 1, 2, 3 ..., adding up
// to the title's total to the cent), a second title with the same document,
// series, partner and total is refused while any instalment of the first is
// live, and a title whose documents are live cannot be changed.
//
// Private to its screen or service; several instances may live at once.
// Gravar applies both caches in one transaction; the duplicate check runs
// again there under a lock of the company and partner, so two workstations
// entering the same title at once end with one.

#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QObject>

#include <functional>

class TDMCprCprpg : public QObject
{
public:
    explicit TDMCprCprpg(QObject *dono);

    TUpdateSQL UsCPR;
    TQuery QCPR;
    TDataSource DsCPR;
    TUpdateSQL UsCPRPg;
    TQuery QCPRPg;
    TDataSource DsCPRPg;

    // Reopens the title of that code in the current company; its live
    // instalments follow.
    void AbreTitulo(int codigo);
    // Posts what is being edited and applies the title and its instalments
    // in one transaction (joining the caller's when one is open). Errors
    // propagate with everything still pending, so the save can be repeated.
    // `dependentes` writes, inside the same transaction and after the
    // instalments, what goes with the title (documents, shares); its caches
    // are the caller's to commit once Gravar returns.
    void Gravar(const std::function<void()> &dependentes = {});

    // When set, a duplicate title is put to the user with the refusal's text
    // instead of refused: true saves it anyway, false stops the post. The
    // answer holds for the save that follows.
    std::function<bool(const QString &texto)> AceitaDuplicado;

    void QCPRNewRecord(TDataSet *DataSet);
    void QCPRAfterScroll(TDataSet *DataSet);
    void QCPRBeforeEdit(TDataSet *DataSet);
    void QCPRBeforePost(TDataSet *DataSet);
    void QCPRAfterPost(TDataSet *DataSet);
    void QCPRPgNewRecord(TDataSet *DataSet);
    void QCPRPgBeforePost(TDataSet *DataSet);

private:
    // Raises when another title of the company with this one's document,
    // series, partner and total has an instalment that is not 'X'.
    void RecusaDuplicado();

    // Whether the title posted last was new: its duplicate check is repeated
    // inside the save.
    bool m_novo = false;
    // The user chose to save a duplicate: the check is not repeated.
    bool m_duplicadoAceito = false;
    const char m_lote = 0;
};
