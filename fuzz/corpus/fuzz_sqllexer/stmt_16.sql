SELECT * FROM T /* Clausula WHERE */
/* Clausula ORDER BY */